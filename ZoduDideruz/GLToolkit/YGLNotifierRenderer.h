#pragma once
// The root of every scene: the render tree the render manager makes when it is bound to a
// context, drawn after all other trees and never clearing what lies below (clear mask 0). It
// keeps what is shown above everything else and the scene-wide facts that controls read.
//
// Tooltips: a titled control under the pointer schedules its tooltip, shown after the delay
// (at once while one is visible or within 0.5 s of the last one hiding), faded in, held and
// faded out by one alpha animation of the label, placed below the pointer inside the root.
// Notifications: one at a time, a label (and an icon) placed by position: 0 centred, 1 bottom
// right, 2 top right, 3 left where it is, 4 top left.
//
// Keys: 28 the tooltip label; 29, 30, 31 the tooltip's fade-in, show and fade-out seconds; 32
// the tooltip's control (a control shows its tooltip, anything else hides it, opening the quick
// window when it is a true number); 33 and 34 hold nothing
// (their running animations are timers); 35 the area popups stay in; 36 the viewport rectangle,
// also set on the state manager at once; 37 the notification inset; 38 the notification margins;
// 39 the last pointer location.

#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"

class YBitmap;
class YFont;
class YGLControl;
class YGLTextLabel;
class YString;

class YGLNotifierRenderer : public YGLRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTooltipLabelKey = 28;
    static constexpr int32_t kFadeInKey = 29;
    static constexpr int32_t kShowKey = 30;
    static constexpr int32_t kFadeOutKey = 31;
    static constexpr int32_t kTooltipControlKey = 32;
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
    void applyFrame(YRect frame) override;

    // --- Tooltips (property animations of key 32, so any thread may call them).
    void scheduleTooltip(YGLControl* control);
    void cancelTooltip(YGLControl* control);
    void refreshTooltip(YGLControl* control);
    void hideTooltip(bool openQuickWindow);
    bool isShowingTooltipFor(const YGLControl* control) const;
    YGLTextLabel* tooltipLabel() const { return tooltipLabel_.get(); }
    YGLControl* tooltipControl() const { return tooltipControl_.get(); }
    bool isQuickTooltipWindowOpen() const;

    // --- Notifications.
    void showNotification(YBitmap* background, YBitmap* icon, YString* text, int32_t position, float fadeIn);
    void showNotificationTimed(YBitmap* background, YBitmap* icon, YString* text, int32_t position, float fadeIn,
                               float show, float fadeOut);
    void hideNotification(float fadeOut);
    void setNotificationFont(YFont* font);
    YGLTextLabel* notificationLabel() const { return notificationLabel_.get(); }
    YGLSprite* notificationIcon() const { return notificationIcon_.get(); }

    // --- Counters.
    virtual void setDebugText(YString* text);
    YGLTextLabel* debugLabel() const { return debugLabel_.get(); }
    // Made hidden on first use.
    YGLTextLabel* frameRateLabel();
    // "FPS: %.1f", placed in the corner.
    void setFrameRate(float framesPerSecond);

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
    void showTooltipNow(YGLControl* control);
    void hideTooltipNow(bool openQuickWindow);
    void layoutTooltip();
    void placeNotification();
    void placeCornerLabel(YGLTextLabel* label);
    YSmartPtr<YGLTextLabel> makeLabel(YFont* font, int32_t lineBreakMode, int32_t alignment);
    YSize rootSize() const;

    YSmartPtr<YColor> tooltipBackground_ = YColor::colorWithRGBA(255, 255, 199, 255);
    float tooltipDelay_ = 1.0f;
    float tooltipFontSize_ = 12.0f;
    float tooltipInset_ = 5.0f;
    YSmartPtr<YGLTextLabel> tooltipLabel_;
    YSmartPtr<YGLControl> tooltipControl_;
    YSmartPtr<YGLSprite> notificationIcon_;
    YSmartPtr<YGLTextLabel> notificationLabel_;
    YSmartPtr<YFont> notificationFont_;
    int32_t notificationPosition_ = 0;
    YSize notificationTextSize_ = {0, 0};
    YSmartPtr<YGLTextLabel> debugLabel_;
    YSmartPtr<YGLTextLabel> frameRateLabel_;

    float fadeIn_ = 0.0f;
    float show_ = 10.0f;
    float fadeOut_ = 1.0f;
    float notificationInset_ = 10.0f;
    YGLMargins margins_;
    YRect areaRect_;
    YRect viewportRect_;
    YPoint pointerLocation_ = {0, 0};
};
