#pragma once
// What the prepare pass hands down the tree, beyond the render pass's record: the parent's world
// matrix, the tree's projection, the seconds since the previous frame, a flag that an object
// animating by itself sets to ask for one more frame, and the summed frame origins above it.
// Copied for each level of the pass.

#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"

#include "RizuDuvadudova/YPoint.h"

class YGLPrepareInfo : public YGLRenderInfo {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLPrepareInfo> create(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                                            const YGLMatrix4& contextTransform, const YGLMatrix4& parentWorldMatrix,
                                            const YGLMatrix4& treeProjection, float elapsedTime, YPoint frameOffset);
    YGLPrepareInfo(bool picking, YRect viewport, YRect treeFrame, float renderScale, const YGLMatrix4& contextTransform);
    void* cast(YClassName name) const override;
    YSmartPtr<YGLPrepareInfo> copyInfo() const;

    YGLMatrix4 parentWorldMatrix;
    YGLMatrix4 treeProjection;
    float elapsedTime = 0;
    bool needsAnotherFrame = false;
    YPoint frameOffset;
    // The pass holds the render manager's mutex for its whole length.
    bool managerLocked = false;
};
