#pragma once
// A bar whose children its layouter places in a row. When they do not fit, the layouter keeps
// room for the overflow content (a child, hidden while everything fits), which the toolbar then
// shows right-aligned and vertically centred; the overflow list hears when it comes (true) and
// goes (false). A double tap fires the double-tap list; the toolbar swallows every other
// high-level event and all mouse input that reaches it.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YCallback.h"

class YGLToolbar : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLToolbar> create(YGLRenderManager* manager);
    YGLToolbar() = default;
    ~YGLToolbar() override;
    void* cast(YClassName name) const override;

    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    void layout() override;
    // The overflow content's size, or nothing without one.
    void overflowItemSize(double& width, double& height, double& depth) override;

    // Replaces the overflow content (null for none); the new one starts hidden.
    void setOverflowContent(YGLSceneObject* content);
    YGLSceneObject* overflowContent() const { return overflowContent_.get(); }

    YCallback<YGLToolbar*> doubleTapCallbacks;
    YCallback<YGLToolbar*, bool> overflowCallbacks;

private:
    YSmartPtr<YGLSceneObject> overflowContent_;
};
