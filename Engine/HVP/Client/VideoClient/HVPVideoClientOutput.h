#pragma once
// Where the video client's pictures go: the session's renderer (the first one given stays), the
// video output made with it, the session's framebuffer, and the one layer shown in the renderer,
// a video layer for decoded or raw pictures or a framebuffer layer that a tile decoder draws
// into, each placed at the display rectangle. The client's mutex guards it.

#include "Engine/HVP/Client/VideoClient/HVPVideoOut.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

class HVPVideoClientOutput {
public:
    HVPVideoClientOutput();
    ~HVPVideoClientOutput();

    // The first renderer given is kept (with a video output made for it); later ones are ignored.
    void setRenderer(MHVPRenderer* renderer);
    void setFramebuffer(RFBFramebuffer* framebuffer) { framebuffer_ = framebuffer; }
    void setDisplayRect(YIntRect rect);

    // Whether the video output shows pictures of the type as they are (false without an output).
    bool showsType(YMediaType* type);
    // One picture through the video output: 0 without one, else its answer.
    YResult show(YMediaSample* picture);
    // Marks the framebuffer whole or not, under the framebuffer layer's lock, while both exist.
    void setPictureComplete(bool whole);

    // Shows a video layer, in place of a framebuffer layer; one already shown alone stays.
    void useVideoLayer();
    // Shows a framebuffer layer over the session's framebuffer (a new empty one without), in
    // place of a video layer; one already shown alone stays. The layer shown.
    HVGLFrameBufferLayer* useFrameBufferLayer();
    // The content size of the layer shown (video, else framebuffer), 0 by 0 without one.
    YIntSize contentSize() const;
    // The layer shown (video, else framebuffer), forgotten here but left in the renderer.
    YSmartPtr<HVPLayer> takeLayer();
    // Takes the layers out of the renderer and forgets them (nothing before a renderer).
    void removeLayers();

private:
    YSmartPtr<RFBFramebuffer> framebuffer_;
    YSmartPtr<HVPVideoOut> videoOut_;
    YSmartPtr<HVGLVideoLayer> videoLayer_;
    YSmartPtr<HVGLFrameBufferLayer> frameBufferLayer_;
    YIntRect displayRect_;
    YSmartPtr<YObject> rendererObject_;
    MHVPRenderer* renderer_ = nullptr;
};
