#pragma once
// What the render pass hands down the tree: whether it draws for colour picking, the viewport of
// the target, the frame and render scale of the render tree running the pass and the back end's
// context transform.

#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

class YGLRenderInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLRenderInfo> create(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                                           const YGLMatrix4& contextTransform);
    YGLRenderInfo(bool picking, YRect viewport, YRect treeFrame, float renderScale, const YGLMatrix4& contextTransform);
    void* cast(YClassName name) const override;

    bool picking = false;
    YRect viewport;
    YRect treeFrame;
    float renderScale = 1;
    YGLMatrix4 contextTransform;
};
