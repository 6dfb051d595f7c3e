#pragma once
// The decoder interface of the HVP video client: a media destination that draws the frames of
// one video stream into the framebuffer of a framebuffer layer.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Media/MMediaDest.h"

class MHVPFrameBufferLayer;
class YString;

class HVPDecoder : public YObject, public MMediaDest {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    ~HVPDecoder() override;
    void* cast(YClassName name) const override;

    // Retains the layer (which must answer MHVPFrameBufferLayer) and its framebuffer, releasing
    // the previous ones. Called before the first sample.
    virtual void setFrameBufferLayer(YObject* layer);
    virtual YSmartPtr<YString> codecName() const = 0;
    // Whether the video client may keep the decoder for a new stream.
    virtual bool isReusable() const;
    // Whether the framebuffer holds a whole picture of the stream: every part of it drawn from
    // state the decoder holds whole. A failed frame leaves it false until the stream has redrawn
    // everything; a decoder that keeps no state between frames answers true.
    virtual bool isPictureWhole() const;

    YObject* frameBufferLayer() const { return layer_.get(); }
    RFBFramebuffer* framebuffer() const { return framebuffer_.get(); }

protected:
    HVPDecoder() = default;
    MHVPFrameBufferLayer* layerInterface() const { return layerInterface_; }

private:
    YSmartPtr<YObject> layer_;
    MHVPFrameBufferLayer* layerInterface_ = nullptr;
    YSmartPtr<RFBFramebuffer> framebuffer_;
};
