#pragma once
// A layer that shows part of another framebuffer layer's framebuffer (a RemoteApp window that
// shares the session's main screen). Its upload runs under the source layer's mutex as well,
// and it leaves the framebuffer's changed rectangle for the source layer to empty; changes of
// its own part come through addChangedRect.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPSharedLayer.h"

class HVGLSharedFrameBufferLayer : public HVGLFrameBufferLayer, public MHVPSharedLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Null unless the source is a framebuffer layer.
    static YSmartPtr<HVGLSharedFrameBufferLayer> create(HVPLayer* source);

    explicit HVGLSharedFrameBufferLayer(HVGLFrameBufferLayer* source);
    void* cast(YClassName name) const override;

    // The source's framebuffer.
    YSmartPtr<RFBFramebuffer> framebuffer() const override;
    // The source layer's mutex, for a session that writes the shared framebuffer.
    void lock() override;
    void unlock() override;

    bool hasContent() override;
    bool needsUpdate() override;
    void updateForFrame(uint32_t* flags) override;

    HVGLFrameBufferLayer* source() const { return source_.get(); }

private:
    YSmartPtr<HVGLFrameBufferLayer> source_;
};
