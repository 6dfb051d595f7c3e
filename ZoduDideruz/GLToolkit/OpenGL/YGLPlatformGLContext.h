#pragma once
// A platform's OpenGL context as the OpenGL graphics context holds it: lock takes the context's
// recursive lock and makes it current on the calling thread; unlock ends the outermost lock.
// Each platform supplies one (here: EGL without a display, Platform/Linux).

#include "RizuDuvadudova/YObject.h"

class YGLPlatformGLContext : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual void lock() = 0;
    virtual void unlock() = 0;
    // The platform's own context object (for texture caches and the like).
    virtual void* nativeContext() const = 0;

protected:
    YGLPlatformGLContext() = default;
};
