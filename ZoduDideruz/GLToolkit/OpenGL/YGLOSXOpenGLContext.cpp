/*
 * Wraps a platform OpenGL context as a YGLContext and forwards lock and unlock to it, so a
 * std::lock_guard on this object holds the platform's lock for its scope.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"

const YClassName YGLOSXOpenGLContext::kClassName = "YGLOSXOpenGLContext";

YSmartPtr<YGLOSXOpenGLContext> YGLOSXOpenGLContext::create(const YGLContextParams& params,
                                                           YGLPlatformGLContext* context)
{
    // Past this check context_ is set, which lock and unlock rely on.
    if (!context) return nullptr;
    YSmartPtr<YGLOSXOpenGLContext> object(new YGLOSXOpenGLContext());
    object->initWithParams(params);
    object->context_ = context;
    return object;
}

void* YGLOSXOpenGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLContext::cast(name);
}

void YGLOSXOpenGLContext::lock() { context_->lock(); }

void YGLOSXOpenGLContext::unlock() { context_->unlock(); }
