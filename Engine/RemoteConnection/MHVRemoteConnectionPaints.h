#pragma once
// A session that tells which part of its screen each paint changed, taken from the session by
// cast: the screenshot job waits on it for a screen painted whole, whatever the protocol.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"

#include <functional>

class MHVRemoteConnectionPaints : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionPaints"

    using PaintObserver = std::function<void(const YIntRect& changed)>;
    // Called on the session thread, with the session mutex and the framebuffer layer's lock
    // held, for each rectangle a paint changed; an empty observer ends the calls, and once this
    // returns the old observer is not called again.
    virtual void setPaintObserver(PaintObserver observer) = 0;

protected:
    MHVRemoteConnectionPaints() = default;
    ~MHVRemoteConnectionPaints() = default;
};
