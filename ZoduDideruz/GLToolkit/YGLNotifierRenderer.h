#pragma once
// The root of every scene: the render tree the render manager makes when it is bound to a
// context, drawn after all other trees and never clearing what lies below (clear mask 0). It
// keeps what is shown above everything else and the scene-wide facts that controls read.
//
// Keys: 29, 30, 31 the tooltip's fade-in, show and fade-out seconds; 33 and 34 hold nothing
// (their running animations are timers); 35 the area popups stay in; 36 the viewport rectangle,
// also set on the state manager at once; 37 the notification inset; 38 the notification margins;
// 39 the last pointer location.

#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"

class YGLNotifierRenderer : public YGLRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFadeInKey = 29;
    static constexpr int32_t kShowKey = 30;
    static constexpr int32_t kFadeOutKey = 31;
    static constexpr int32_t kQuickWindowKey = 33;
    static constexpr int32_t kNotificationTimerKey = 34;
    static constexpr int32_t kAreaRectKey = 35;
    static constexpr int32_t kViewportRectKey = 36;
    static constexpr int32_t kNotificationInsetKey = 37;
    static constexpr int32_t kMarginsKey = 38;
    static constexpr int32_t kPointerLocationKey = 39;

    static YSmartPtr<YGLNotifierRenderer> create(YGLRenderManager* manager);

    YGLNotifierRenderer();
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setRenderManager(YGLRenderManager* manager) override;

    // --- Scene facts (newest pending values).
    YRect areaRect() const;
    void setAreaRect(YRect rect);
    YRect viewportRect() const;
    void setSecondAreaRect(YRect rect);
    YPoint pointerLocation() const;
    void setPointerLocation(YPoint location);
    float notificationInset() const;
    void setNotificationInset(float inset);
    YGLMargins margins() const;
    void setMargins(const YGLMargins& margins);

    // --- Tooltip timing (seconds).
    float fadeInDuration() const;
    void setFadeInDuration(float seconds);
    float showDuration() const;
    void setShowDuration(float seconds);
    float fadeOutDuration() const;
    void setFadeOutDuration(float seconds);

protected:
    float pendingFloat(int32_t key, float applied) const;

    float fadeIn_ = 0.0f;
    float show_ = 10.0f;
    float fadeOut_ = 1.0f;
    float notificationInset_ = 10.0f;
    YGLMargins margins_;
    YRect areaRect_;
    YRect viewportRect_;
    YPoint pointerLocation_ = {0, 0};
};
