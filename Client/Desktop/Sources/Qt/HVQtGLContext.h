#pragma once
// An OpenGL view's context as the scene toolkit holds it: the lock (recursive) makes the view
// window's context current on that window, whose back buffer is where everything drawn for the
// view goes. Qt leaves the context current after the outermost unlock, as it does with its own;
// the next lock makes it current again whatever came between. Main thread only, as Qt's windows
// are.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"

#include <QPointer>

#include <mutex>

class HVQtOpenGLWindow;

class HVQtGLContext : public YGLPlatformGLContext {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVQtGLContext(HVQtOpenGLWindow* window);
    void* cast(YClassName name) const override;

    void lock() override;
    void unlock() override;
    // The QOpenGLContext, null once the window is gone.
    void* nativeContext() const override;

private:
    QPointer<HVQtOpenGLWindow> window_;
    std::recursive_mutex mutex_;
    int depth_ = 0;
};
