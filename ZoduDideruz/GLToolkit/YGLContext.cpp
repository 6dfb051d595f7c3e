/*
 * Builds a context that starts with default parameters and then takes the caller's, and leaves
 * lock and unlock empty for derived contexts to override.
 */
#include "ZoduDideruz/GLToolkit/YGLContext.h"

const YClassName YGLContext::kClassName = "YGLContext";

YGLContext::YGLContext() { params_.initDefaults(); }

YSmartPtr<YGLContext> YGLContext::create(const YGLContextParams& params)
{
    YSmartPtr<YGLContext> context(new YGLContext());
    context->initWithParams(params);
    return context;
}

void* YGLContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLContext::initWithParams(const YGLContextParams& params) { params_ = params; }

void YGLContext::lock() {}

void YGLContext::unlock() {}
