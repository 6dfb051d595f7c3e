#pragma once
// A layer a session hands to its renderer: the part of its source it shows (content rectangle)
// and where that lies on the remote desktop (frame rectangle, desktop pixels, y down).

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"

class HVPLayer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual YIntRect contentRect() const = 0;
    virtual void setContentRect(YIntRect rect) = 0;
    virtual YIntRect frameRect() const = 0;
    virtual void setFrameRect(YIntRect rect) = 0;
    // A region of the source changed outside the framebuffer's own changed rectangle.
    virtual void addChangedRect(YIntRect rect) = 0;

protected:
    HVPLayer() = default;
};
