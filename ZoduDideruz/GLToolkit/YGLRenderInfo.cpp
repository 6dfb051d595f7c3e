/*
 * Builds the record that a render pass shares with the objects it visits. The constructor copies
 * its five arguments into public fields that stay writable, so a change made through one reference
 * is seen by every holder of the same object.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"

const YClassName YGLRenderInfo::kClassName = "YGLRenderInfo";

YSmartPtr<YGLRenderInfo> YGLRenderInfo::create(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                                               const YGLMatrix4& contextTransform)
{
    return YMake<YGLRenderInfo>(picking, viewport, treeFrame, renderScale, contextTransform);
}

YGLRenderInfo::YGLRenderInfo(bool picking, YRect viewport, YRect treeFrame, float renderScale,
                             const YGLMatrix4& contextTransform)
    : picking(picking), viewport(viewport), treeFrame(treeFrame), renderScale(renderScale),
      contextTransform(contextTransform)
{
}

void* YGLRenderInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
