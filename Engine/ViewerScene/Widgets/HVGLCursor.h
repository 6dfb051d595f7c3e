#pragma once
// The local picture of the remote pointer: its bitmap drawn at its scale so that the hot spot
// (bitmap pixels from the image's top-left corner) lands on the placement point, upright. The
// placement is in the parent's content coordinates (y up) and is written by the renderer's
// overlay layout from the position, the pointer relative to the desktop's top-left corner (y
// down). The cursor never takes pointer events: clicks go to what lies under it.
//
// Keys: 21 hot spot (YGLYIntPointValue, none gives (0, 0)), 22 scale (YNumber, none gives 1),
// 23 position (YGLYPointValue, none gives (0, 0)).

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YPoint.h"

class HVGLCursor : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kHotSpotKey = 21;
    static constexpr int32_t kScaleKey = 22;
    static constexpr int32_t kPositionKey = 23;

    // Made hidden; the renderer shows it.
    static YSmartPtr<HVGLCursor> create(YGLRenderManager* manager);
    HVGLCursor() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void render(YGLRenderInfo* info) override;
    bool hitTestTouch(YGLTouch* touch) override;
    bool hitTestMouse(YGLMouseEvent* event) override;
    bool hitTestEvent(YGLHiLevelEvent* event) override;
    bool hitTestPoint(YPoint point) override;
    bool hitTestAppliedPoint(YPoint point) override;

    // Newest submitted values, else the applied ones.
    YIntPoint hotSpot() const;
    YPoint position() const;
    float scale() const;
    void setHotSpot(YIntPoint hotSpot);
    void setScale(float scale);
    void setPosition(YPoint position);

    // Direct, from the drawing pass.
    void applyPlacement(YPoint placement) { placement_ = placement; }
    YPoint placement() const { return placement_; }
    YIntPoint appliedHotSpot() const { return hotSpot_; }
    float appliedScale() const { return scale_; }
    YPoint appliedPosition() const { return position_; }

private:
    YIntPoint hotSpot_ = {0, 0};
    float scale_ = 1;
    YPoint placement_ = {0, 0};
    YPoint position_ = {0, 0};
};
