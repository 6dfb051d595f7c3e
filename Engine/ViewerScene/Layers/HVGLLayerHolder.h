#pragma once
// What the layers of one renderer are held in: for now the remote desktop rectangle (property
// 10) the layers' frame rectangles lie in, from which each layer works out where its sprite
// goes in the scene.

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YIntRect.h"

class HVGLLayerHolder : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kDesktopRectKey = 10;

    // Attached to the manager.
    static YSmartPtr<HVGLLayerHolder> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // The newest submitted value.
    YIntRect desktopRect() const;
    void setDesktopRect(YIntRect rect);
    YIntRect appliedDesktopRect() const { return desktopRect_; }

private:
    YIntRect desktopRect_;
};
