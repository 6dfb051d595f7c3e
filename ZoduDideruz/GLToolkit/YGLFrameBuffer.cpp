/*
 * Creates a back end's frame buffer through its state manager, keeps it registered there while it
 * lives, and swaps the texture it draws into.
 */
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

const YClassName YGLFrameBuffer::kClassName = "YGLFrameBuffer";

YGLFrameBuffer::YGLFrameBuffer() = default;

YGLFrameBuffer::~YGLFrameBuffer()
{
    if (YGLStateManager* manager = stateManager()) manager->unregisterFrameBuffer(this);
    boundTexture_ = nullptr;
}

YSmartPtr<YGLFrameBuffer> YGLFrameBuffer::create(YGLStateManager* manager, bool wantsDepth, bool wantsStencil)
{
    if (!manager) return nullptr;
    YSmartPtr<YGLFrameBuffer> buffer = manager->createFrameBuffer();
    if (!buffer) return nullptr;
    // Attaching comes first, so that init of the back end can already reach the manager.
    buffer->attach(manager);
    buffer->init(wantsDepth, wantsStencil);
    return buffer;
}

void* YGLFrameBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPlatformObject::cast(name);
}

void YGLFrameBuffer::attach(YGLStateManager* manager)
{
    // Leaves the old manager before the base class attach replaces it; afterwards stateManager()
    // would no longer name it.
    if (YGLStateManager* old = stateManager()) old->unregisterFrameBuffer(this);
    YGLPlatformObject::attach(manager);
    if (manager) manager->registerFrameBuffer(this);
}

YResult YGLFrameBuffer::setTexture(YGLTexture* texture)
{
    YResult result = kYResultOK;
    if (boundTexture_) {
        result = unbindTextureFromRenderBuffer(boundTexture_.get());
        // The old texture stays in boundTexture_, so the member still matches what is bound.
        if (result < 0) return result;
    }
    boundTexture_ = texture;
    // A null texture just unbinds, and the result of that unbinding is returned.
    if (texture) return bindTextureWithRenderBuffer(texture);
    return result;
}
