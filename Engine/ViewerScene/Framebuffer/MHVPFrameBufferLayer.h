#pragma once
// A framebuffer layer as the protocols see it: the framebuffer it shows and the layer's
// recursive mutex. The decoders and the reader hold the mutex around writes the layer must not
// see half done; the order is always this mutex first, then the framebuffer's lock.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/MObject.h"

class MHVPFrameBufferLayer : public MObject {
public:
    static const YClassName kClassName; // "MHVPFrameBufferLayer"

    // Retained for the caller.
    virtual YSmartPtr<RFBFramebuffer> framebuffer() const = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;

protected:
    MHVPFrameBufferLayer() = default;
    ~MHVPFrameBufferLayer() = default;
};
