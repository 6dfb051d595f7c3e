#pragma once
// The recording indicator: a notifier whose icon blinks, shown and hidden every two seconds
// while the notifier is drawn, so it keeps asking for frames. It does not hide itself at alpha
// 0. Hovering it makes the icon 80 percent transparent; leaving brings it back. Its icon and
// label take no events, so the hover reaches the notifier.

#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"

class HVGLBlinkNotifier : public HVGLNotifier {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kBlinkInterval = 2.0;
    static constexpr float kHoveredIconAlpha = 0.2f;

    static YSmartPtr<HVGLBlinkNotifier> create(YGLRenderManager* manager);
    HVGLBlinkNotifier() = default;
    void* cast(YClassName name) const override;

    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    // Taken, with nothing done: the indicator is no button.
    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;

    double blinkTime() const { return blinkTime_; }

private:
    double blinkTime_ = 0;
};
