#pragma once
// The invisible hot area at the top edge of the view while the toolbar is hidden: it reports
// the pointer entering and leaving it, and a left click (pressed and released inside it, the
// pointer captured in between). Each list is called with the handler.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YCallback.h"

class HVGLToolbarHandler : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVGLToolbarHandler> create(YGLRenderManager* manager);
    HVGLToolbarHandler() = default;
    ~HVGLToolbarHandler() override;
    void* cast(YClassName name) const override;

    void handleMouseEvent(YGLMouseEvent* event) override;
    // Hover events only; the others go on as a sprite's do.
    void handleEvent(YGLHiLevelEvent* event) override;

    bool isPressed() const { return pressed_; }

    YCallback<HVGLToolbarHandler*> hoverInCallbacks;
    YCallback<HVGLToolbarHandler*> hoverOutCallbacks;
    YCallback<HVGLToolbarHandler*> clickCallbacks;

private:
    void fire(YCallback<HVGLToolbarHandler*>& callbacks);

    bool pressed_ = false;
};
