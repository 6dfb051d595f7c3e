#pragma once
// The graphics context of an OpenGL host: the parameters and one platform OpenGL context, which
// lock makes current on the calling thread under the platform context's recursive lock. The
// OpenGL video sprite accepts only this class.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLContext.h"

class YGLOSXOpenGLContext : public YGLContext {
    Y_DECLARE_CLASS_NAME()
public:
    // None without a platform context.
    static YSmartPtr<YGLOSXOpenGLContext> create(const YGLContextParams& params, YGLPlatformGLContext* context);
    void* cast(YClassName name) const override;

    void lock() override;
    void unlock() override;

    // The platform context's own object.
    void* cglContext() const { return context_->nativeContext(); }
    YGLPlatformGLContext* platformContext() const { return context_.get(); }

private:
    YGLOSXOpenGLContext() = default;

    YSmartPtr<YGLPlatformGLContext> context_;
};
