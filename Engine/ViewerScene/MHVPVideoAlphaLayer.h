#pragma once
// A video layer whose transparency comes from a framebuffer the session writes: the
// framebuffer's pixels supply the picture's alpha.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/MObject.h"

class MHVPVideoAlphaLayer : public MObject {
public:
    static const YClassName kClassName; // "MHVPVideoAlphaLayer"

    // Retained for the caller.
    virtual YSmartPtr<RFBFramebuffer> framebuffer() const = 0;

protected:
    MHVPVideoAlphaLayer() = default;
    ~MHVPVideoAlphaLayer() = default;
};
