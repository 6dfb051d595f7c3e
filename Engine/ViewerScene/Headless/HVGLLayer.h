#pragma once
// Headless stand-in for the drawn scene's layer base, until the viewer scene takes its place:
// the layer's recursive mutex and its two rectangles, without a sprite.

#include "Engine/ViewerScene/HVPLayer.h"
#include "RizuDuvadudova/YMutexInline.h"

class HVGLLayer : public HVPLayer {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YIntRect contentRect() const override;
    void setContentRect(YIntRect rect) override;
    YIntRect frameRect() const override;
    void setFrameRect(YIntRect rect) override;
    // Nothing to report to without a sprite.
    void addChangedRect(YIntRect rect) override;

protected:
    HVGLLayer() = default;

    mutable YMutexInline m_mutex;

private:
    YIntRect m_contentRect;
    YIntRect m_frameRect;
};
