/*
 * Builds and copies the record that the prepare pass hands down the tree. The constructor takes
 * only what the base record needs, so create fills in the remaining fields, and copyInfo goes
 * through create.
 */
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"

const YClassName YGLPrepareInfo::kClassName = "YGLPrepareInfo";

YGLPrepareInfo::YGLPrepareInfo(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                               const YGLMatrix4& contextTransform)
    : YGLRenderInfo(picking, viewport, treeFrame, renderScale, contextTransform)
{
}

YSmartPtr<YGLPrepareInfo> YGLPrepareInfo::create(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                                                 const YGLMatrix4& contextTransform, const YGLMatrix4& parentWorldMatrix,
                                                 const YGLMatrix4& treeProjection, float elapsedTime, YPoint frameOffset)
{
    YSmartPtr<YGLPrepareInfo> info = YMake<YGLPrepareInfo>(picking, viewport, treeFrame, renderScale, contextTransform);
    info->parentWorldMatrix = parentWorldMatrix;
    info->treeProjection = treeProjection;
    info->elapsedTime = elapsedTime;
    info->frameOffset = frameOffset;
    return info;
}

void* YGLPrepareInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLRenderInfo::cast(name);
}

YSmartPtr<YGLPrepareInfo> YGLPrepareInfo::copyInfo() const
{
    YSmartPtr<YGLPrepareInfo> info =
        create(picking, viewport, treeFrame, renderScale, contextTransform, parentWorldMatrix, treeProjection, elapsedTime,
               frameOffset);
    // create takes neither flag, so both are carried over by hand; a field added to the class
    // needs the same care or copies lose it. The copy has its own flags, and setting one there
    // leaves the original unchanged.
    info->needsAnotherFrame = needsAnotherFrame;
    info->managerLocked = managerLocked;
    return info;
}
