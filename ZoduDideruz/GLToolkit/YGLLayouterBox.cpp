/*
 * Supplies the neutral behaviour that the queue and stack layouters override: an all-zero,
 * inflexible box and no placement.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"

const YClassName YGLLayouterBox::kClassName = "YGLLayouterBox";

void* YGLLayouterBox::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayouter::cast(name);
}

YGLLayoutBox YGLLayouterBox::layoutBoxForObject(YGLSceneObject*) { return YGLLayoutBox(); }

void YGLLayouterBox::layoutChildren(YGLSceneObject*) {}
