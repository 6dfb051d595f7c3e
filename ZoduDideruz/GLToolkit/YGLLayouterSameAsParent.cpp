/*
 * Stretches sprite children over their owner; it does nothing unless the owner is itself a sprite
 * and has a child list.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouterSameAsParent.h"

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YGLLayouterSameAsParent::kClassName = "YGLLayouterSameAsParent";

void* YGLLayouterSameAsParent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayouter::cast(name);
}

// The children take their size from the owner, so they contribute nothing to its box.
YGLLayoutBox YGLLayouterSameAsParent::layoutBoxForObject(YGLSceneObject*) { return YGLLayoutBox(); }

void YGLLayouterSameAsParent::layoutChildren(YGLSceneObject* object)
{
    YGLSprite* owner = YCastPtr<YGLSprite>(object);
    YSmartPtr<YArray> children = object ? object->children() : nullptr;
    if (!owner || !children) return;
    YRect frame = owner->frame();
    // Only the owner's size is used, not its position.
    for (uint64_t i = 0; i < children->count(); ++i)
        if (YSmartPtr<YGLSprite> child = spriteChildAt(children.get(), i)) child->setFrame({0, 0, frame.width, frame.height});
}
