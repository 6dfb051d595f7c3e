/*
 * Stacks children from the top edge down, in list order. A first pass adds up the fixed heights
 * and counts the flexible children, which then share the remaining height equally in the second.
 * Visibility is not checked, so a hidden child still takes up its room. Margins, spacing and the
 * overflow switches of the base class are not used.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouterStack.h"

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"

#include <algorithm>

const YClassName YGLLayouterStack::kClassName = "YGLLayouterStack";

void* YGLLayouterStack::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayouterBox::cast(name);
}

void YGLLayouterStack::layoutChildren(YGLSceneObject* object)
{
    YGLSprite* owner = YCastPtr<YGLSprite>(object);
    YSmartPtr<YArray> children = object ? object->children() : nullptr;
    if (!owner || !children) return;
    double fixed = 0;
    int64_t flexible = 0;
    for (uint64_t i = 0; i < children->count(); ++i) {
        YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i));
        if (!child) continue;
        YGLLayoutBox box = child->cachedLayoutBox();
        if (box.flexibleHeight) ++flexible;
        else fixed += box.height;
    }
    YRect frame = owner->frame();
    // With height 100, fixed heights of 40 and two flexible children, each gets 30.
    const double share = flexible > 0 ? (frame.height - fixed) / double(flexible) : 0;
    double top = 0;
    for (uint64_t i = 0; i < children->count(); ++i) {
        YSmartPtr<YGLSprite> child = spriteChildAt(children.get(), i);
        if (!child) continue;
        YGLLayoutBox box = child->cachedLayoutBox();
        double width = box.flexibleWidth ? frame.width : box.width;
        double height = box.flexibleHeight ? share : box.height;
        // A child 40 wide in a frame of 100 gets x 30 for alignment 0, 60 for 2 and 0 otherwise.
        double x = alignment == 0 ? (frame.width - width) / 2 : alignment == 2 ? frame.width - width : 0;
        // y grows upward, so the first child, 30 high in a frame of 100, sits at 70 and the next,
        // 20 high, at 50.
        child->setFrame(YMakeTruncatedRect(x, frame.height - top - height, width, height));
        // Adds the untruncated height, so rounding does not build up down the stack.
        top += height;
    }
}

YGLLayoutBox YGLLayouterStack::layoutBoxForObject(YGLSceneObject* object)
{
    YGLLayoutBox result = flexibleBoxOf(object);
    YSmartPtr<YArray> children = object->children();
    for (uint64_t i = 0; children && i < children->count(); ++i) {
        YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i));
        if (!child) continue;
        YGLLayoutBox box = child->cachedLayoutBox();
        result.flexibleWidth = result.flexibleWidth || box.flexibleWidth;
        result.flexibleHeight = result.flexibleHeight || box.flexibleHeight;
        // The widest child sets the width, while heights add up.
        result.width = std::max(result.width, box.width);
        result.height += box.height;
    }
    clampToSizeLimits(object, result);
    return result;
}
