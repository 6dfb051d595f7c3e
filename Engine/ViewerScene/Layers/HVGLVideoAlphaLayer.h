#pragma once
// A video layer whose transparency comes from a framebuffer (a RemoteApp window whose pixels
// come as video): the framebuffer's alpha becomes the sprite's alpha plane, replaced whole while
// its size differs from the content rectangle's and then sent only where the framebuffer
// changed. The plane is cut to the framebuffer's pixels.

#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ViewerScene/MHVPVideoAlphaLayer.h"

class HVGLVideoAlphaLayer : public HVGLVideoLayer, public MHVPVideoAlphaLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static YSmartPtr<HVGLVideoAlphaLayer> create(RFBFramebuffer* framebuffer);
    explicit HVGLVideoAlphaLayer(RFBFramebuffer* framebuffer);
    void* cast(YClassName name) const override;

    YSmartPtr<RFBFramebuffer> framebuffer() const override;
    bool needsUpdate() override;
    void updateForFrame(uint32_t* flags) override;

private:
    void updateAlphaPlane(YIntRect content);

    bool alphaUpdatePending_ = false;
    YSmartPtr<RFBFramebuffer> alphaFramebuffer_;
};
