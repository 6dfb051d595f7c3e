#pragma once
// The base of the interactive sprites: an enabled flag (key 21), a hint text (key 22) that the
// scene's root shows as a tooltip while the pointer rests on the control, and three callback
// lists called with the control: pressed, clicked (released inside) and released outside. A
// touch counts from its beginning to its end on the control (only the event's first touch);
// the mouse presses with the left button down and clicks or releases outside with it up. The
// handlers consume their events and do not look at the enabled flag.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YString.h"

class YGLControl : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kEnabledKey = 21;
    static constexpr int32_t kHintTextKey = 22;

    static YSmartPtr<YGLControl> create(YGLRenderManager* manager);
    YGLControl() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void handleTouchEvent(YGLMultiTouchEvent* event) override;
    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;

    // Stores the flag at once.
    virtual void setEnabledDirect(bool enabled);

    // The newest pending value; without one (a null was submitted) logs and answers false.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    YSmartPtr<YString> hintText() const;
    // Also refreshes the root's tooltip when it is this control's.
    void setHintText(YString* text);
    bool isPressed() const { return pressed_; }
    YString* appliedHintText() const { return hintText_.get(); }
    bool isEnabledApplied() const { return enabled_; }

    YCallback<YGLControl*> pressedCallbacks;
    YCallback<YGLControl*> clickedCallbacks;
    YCallback<YGLControl*> releasedOutsideCallbacks;

protected:
    // Calls the list with this control, held for the calls.
    void fire(YCallback<YGLControl*>& callbacks);
    void setPressed(bool pressed) { pressed_ = pressed; }

private:

    bool enabled_ = true;
    YSmartPtr<YString> hintText_;
    bool pressed_ = false;
};
