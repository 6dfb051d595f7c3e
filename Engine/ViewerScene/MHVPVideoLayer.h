#pragma once
// A layer fed with decoded video pictures: each sample, with the part of the picture to show,
// goes to the layer's video sprite as it comes. Called from the session's protocol thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"

class YMediaSample;

class MHVPVideoLayer : public MObject {
public:
    static const YClassName kClassName; // "MHVPVideoLayer"

    // 0 when taken; -1 when the sample was dropped.
    virtual YResult pushSample(YMediaSample* sample, YIntRect rect) = 0;

protected:
    MHVPVideoLayer() = default;
    ~MHVPVideoLayer() = default;
};
