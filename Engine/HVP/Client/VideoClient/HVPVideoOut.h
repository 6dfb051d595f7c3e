#pragma once
// The video client's output into the viewer scene: it shows the raw picture formats the video
// layer takes (YV12 300, 2VUY 301, 303 and NV12 304) and hands each picture, with its whole
// size as the content rectangle, to the current video layer. Without a layer pictures are
// dropped.

#include "Engine/HVP/Client/VideoClient/YVideoOut.h"

#include "Engine/ViewerScene/MHVPVideoLayer.h"

class HVPVideoOut : public YVideoOut {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoOut() = default;
    void* cast(YClassName name) const override;

    // The layer (answering MHVPVideoLayer) or null; the previous one is released.
    void setVideoLayer(YObject* layer);
    // 0 for the formats shown as they are, -1 for any other and for null.
    YResult setInputType(YMediaType* type) override;
    // 0 without a layer (dropped); else the layer's answer.
    YResult putSample(YMediaSample* sample) override;

private:
    YSmartPtr<YObject> layer_;
};
