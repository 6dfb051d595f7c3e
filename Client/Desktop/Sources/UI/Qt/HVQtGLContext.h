#pragma once
// An OpenGL view's context as the scene toolkit holds it: the lock (recursive) makes the
// widget's context current with the widget's frame buffer bound, where everything drawn for
// the view goes. Qt leaves the context current after the outermost unlock, as it does with its
// own; the next lock makes it current again whatever came between. Main thread only, as Qt's
// widgets are.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"

#include <QPointer>

#include <mutex>

class QOpenGLWidget;

class HVQtGLContext : public YGLPlatformGLContext {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVQtGLContext(QOpenGLWidget* widget) : widget_(widget) {}
    void* cast(YClassName name) const override;

    void lock() override;
    void unlock() override;
    // The QOpenGLContext, null once the widget is gone.
    void* nativeContext() const override;

private:
    QPointer<QOpenGLWidget> widget_;
    std::recursive_mutex mutex_;
    int depth_ = 0;
};
