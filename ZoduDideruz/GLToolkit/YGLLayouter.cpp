/*
 * Helpers shared by the concrete layouters: limiting a box, reading a child as a sprite and
 * starting a box from an object's flags.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouter.h"

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YGLLayouter::kClassName = "YGLLayouter";

void* YGLLayouter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLLayouter::clampToSizeLimits(const YGLSceneObject* object, YGLLayoutBox& box)
{
    double* sizes[3] = {&box.width, &box.height, &box.depth};
    for (int axis = 0; axis < 3; ++axis) {
        // A limit of zero or less means no limit. With minimum 50 and maximum 30, a size of 40 is
        // raised to 50, then lowered to 30.
        double minimum = object->minimumSize(axis), maximum = object->maximumSize(axis);
        if (minimum > 0 && minimum > *sizes[axis]) *sizes[axis] = minimum;
        if (maximum > 0 && maximum < *sizes[axis]) *sizes[axis] = maximum;
    }
}

YSmartPtr<YGLSprite> YGLLayouter::spriteChildAt(const YArray* children, uint64_t index)
{
    if (!children || index >= children->count()) return nullptr;
    return YSmartPtr<YGLSprite>(YCastPtr<YGLSprite>(children->objectAtIndex(index)));
}

YGLLayoutBox YGLLayouter::flexibleBoxOf(const YGLSceneObject* object)
{
    // Sizes stay zero, so a layouter can add its children's sizes to them.
    YGLLayoutBox box;
    box.flexibleWidth = object->isFlexible(0);
    box.flexibleHeight = object->isFlexible(1);
    box.flexibleDepth = object->isFlexible(2);
    return box;
}
