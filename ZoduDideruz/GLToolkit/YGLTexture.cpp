/*
 * Keeps a texture entered with one state manager at a time: attaching withdraws it from the old
 * manager before entering it with the new one, and destruction withdraws it for good.
 */
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

const YClassName YGLTexture::kClassName = "YGLTexture";

YGLTexture::~YGLTexture()
{
    if (YGLStateManager* manager = stateManager()) manager->unregisterTexture(this);
}

void* YGLTexture::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformObject::cast(name);
}

void YGLTexture::attach(YGLStateManager* manager)
{
    if (YGLStateManager* old = stateManager()) old->unregisterTexture(this);
    YGLPlatformObject::attach(manager);
    if (manager) manager->registerTexture(this);
}
