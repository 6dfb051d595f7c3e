#pragma once
// The area of a page tree's navigation: takes the events whose location lies in its rectangle,
// so that a press between the dots does not reach the pages below. Draws nothing itself.
//
// Keys: 10 rectangle (a YGLRectValue, the tree's coordinates).

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YRect.h"

class YGLPageNavHolder : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kRectKey = 10;

    static YSmartPtr<YGLPageNavHolder> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    bool hitTestTouch(YGLTouch* touch) override;
    bool hitTestMouse(YGLMouseEvent* event) override;
    bool hitTestEvent(YGLHiLevelEvent* event) override;

    YRect rect() const;
    void setRect(YRect rect);
    YRect appliedRect() const { return rect_; }

private:
    bool inside(YPoint point) const;

    YRect rect_;
};
