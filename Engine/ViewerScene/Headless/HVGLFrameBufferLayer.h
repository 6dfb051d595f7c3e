#pragma once
// Headless stand-in for the layer that shows a framebuffer, until the viewer scene takes its
// place: it holds the framebuffer and the layer mutex the protocols take, and draws nothing.

#include "Engine/ViewerScene/Headless/HVGLLayer.h"
#include "Engine/ViewerScene/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YIntSize.h"

class HVGLFrameBufferLayer : public HVGLLayer, public MHVPFrameBufferLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // A layer over the framebuffer (retained), retained once for the caller.
    static YSmartPtr<HVGLFrameBufferLayer> create(RFBFramebuffer* framebuffer);

    explicit HVGLFrameBufferLayer(RFBFramebuffer* framebuffer);
    void* cast(YClassName name) const override;

    YSmartPtr<RFBFramebuffer> framebuffer() const override;
    void lock() override;
    void unlock() override;
    // The framebuffer's size.
    YIntSize size() const;

private:
    YSmartPtr<RFBFramebuffer> m_framebuffer;
};
