#pragma once
// A group of a page tree's navigation controls: lets every event through to its controls.

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

class YGLPageControlHolder : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLPageControlHolder> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool hitTestTouch(YGLTouch*) override { return true; }
    bool hitTestMouse(YGLMouseEvent*) override { return true; }
    bool hitTestEvent(YGLHiLevelEvent*) override { return true; }
};
