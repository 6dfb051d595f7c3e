/*
 * Gives back-end resources neutral defaults: context events answer not implemented and cleanup
 * does nothing until a subclass overrides them.
 */
#include "ZoduDideruz/GLToolkit/YGLPlatformObject.h"

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

const YClassName YGLPlatformObject::kClassName = "YGLPlatformObject";

YGLPlatformObject::YGLPlatformObject() = default;

// Defined here, where YGLStateManager's header is included.
YGLPlatformObject::~YGLPlatformObject() = default;

void* YGLPlatformObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLPlatformObject::attach(YGLStateManager* manager) { stateManager_ = manager; }

YResult YGLPlatformObject::onLostContext() { return kYResultNotImplemented; }

YResult YGLPlatformObject::onResetContext() { return kYResultNotImplemented; }

void YGLPlatformObject::cleanup() {}
