#pragma once
// An off-screen render target of the back end that draws into the texture set on it.

#include "ZoduDideruz/GLToolkit/YGLPlatformObject.h"

class YGLTexture;

class YGLFrameBuffer : public YGLPlatformObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Asks the manager for a frame buffer of its back end, attaches it and initialises it.
    static YSmartPtr<YGLFrameBuffer> create(YGLStateManager* manager, bool wantsDepth, bool wantsStencil);

    ~YGLFrameBuffer() override;
    void* cast(YClassName name) const override;

    void attach(YGLStateManager* manager) override;
    virtual YResult init(bool wantsDepth, bool wantsStencil) = 0;
    virtual YResult bindTextureWithRenderBuffer(YGLTexture* texture) = 0;
    virtual YResult unbindTextureFromRenderBuffer(YGLTexture* texture) = 0;

    // Unbinds the bound texture (a failure answers at once and keeps it), then keeps and binds
    // the new one.
    YResult setTexture(YGLTexture* texture);
    YGLTexture* boundTexture() const { return boundTexture_.get(); }

protected:
    YGLFrameBuffer();

private:
    YSmartPtr<YGLTexture> boundTexture_;
};
