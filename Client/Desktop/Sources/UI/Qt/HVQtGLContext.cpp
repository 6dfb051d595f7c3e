/*
 * Makes the widget's context current on the outermost lock only; nested locks just raise depth_,
 * which changes only while mutex_ is held.
 */
#include "Client/Desktop/Sources/UI/Qt/HVQtGLContext.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

const YClassName HVQtGLContext::kClassName = "HVQtGLContext";

void* HVQtGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformGLContext::cast(name);
}

void HVQtGLContext::lock()
{
    mutex_.lock();
    if (depth_++ == 0 && widget_) widget_->makeCurrent();
}

void HVQtGLContext::unlock()
{
    --depth_;
    mutex_.unlock();
}

void* HVQtGLContext::nativeContext() const { return widget_ ? widget_->context() : nullptr; }
