#pragma once
// An edge indicator that slides in from an edge of the view while the user drags the desktop
// past it. The owner sets a target offset; each frame the dock moves toward it at four times its
// own size a second, and is drawn moved by its offset, not at all while the offset is under a
// point on both axes. It takes no pointer events.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YPoint.h"

class HVGLDock : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kSlideRate = 4.0;

    static YSmartPtr<HVGLDock> create(YGLRenderManager* manager);
    HVGLDock() = default;
    void* cast(YClassName name) const override;

    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    bool hitTestTouch(YGLTouch* touch) override;
    bool hitTestMouse(YGLMouseEvent* event) override;
    bool hitTestEvent(YGLHiLevelEvent* event) override;
    bool hitTestPoint(YPoint point) override;
    bool hitTestAppliedPoint(YPoint point) override;

    // The requested slide, kept within the dock's size in points; true (revealed) when it asked
    // for more than half the dock's size on either axis.
    bool setTargetOffset(YPoint offset);
    YPoint targetOffset() const { return target_; }
    YPoint offset() const { return offset_; }
    // Back at rest at once, without sliding.
    void resetOffset() { offset_ = {0, 0}; }

private:
    YPoint offset_ = {0, 0};
    YPoint target_ = {0, 0};
};
