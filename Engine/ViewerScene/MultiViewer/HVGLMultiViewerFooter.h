#pragma once
// The footer under a thumbnail's picture: a container of the user icon, the title and the
// subtitle whose show or hide waits for the thumbnail's next frame animation, so that it grows or
// shrinks with the tile. Hiding takes it off screen at once; showing it waits for the layout that
// finds no frame animation.
//
// Key 10: the wish (YNumber bool; none means false).

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

class HVGLMultiViewerFooter : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kShownKey = 10;

    static YSmartPtr<HVGLMultiViewerFooter> create(YGLRenderManager* manager);
    HVGLMultiViewerFooter() = default;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // Through a transaction, and at once.
    void setShown(bool shown);
    void setShownNow(bool shown);

    // The applied wish, and whether its change still waits to be animated.
    bool wantsShown() const { return shown_; }
    bool hasPendingChange() const { return changed_; }
    void settleChange() { changed_ = false; }

private:
    bool changed_ = false;
    bool shown_ = true;
};
