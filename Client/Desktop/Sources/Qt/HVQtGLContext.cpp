#include "Client/Desktop/Sources/Qt/HVQtGLContext.h"

#include "Client/Desktop/Sources/Qt/HVQtOpenGLWindow.h"

#include <QOpenGLContext>

const YClassName HVQtGLContext::kClassName = "HVQtGLContext";

HVQtGLContext::HVQtGLContext(HVQtOpenGLWindow* window) : window_(window) {}

void* HVQtGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformGLContext::cast(name);
}

void HVQtGLContext::lock()
{
    mutex_.lock();
    if (depth_++ == 0 && window_) window_->makeCurrent();
}

void HVQtGLContext::unlock()
{
    --depth_;
    mutex_.unlock();
}

void* HVQtGLContext::nativeContext() const { return window_ ? window_->context() : nullptr; }
