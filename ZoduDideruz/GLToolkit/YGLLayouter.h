#pragma once
// Places the children of a scene object. The kinds of layouter (rows, queues, stacks) derive from
// it; a scene object with a layouter asks it for its own layout box and to place its children.
// Layouters place sprite children only, through their public frame setters (transactions), with
// the rectangle truncated toward zero.

#include "ZoduDideruz/GLToolkit/YGLLayoutBox.h"

#include "RizuDuvadudova/YObject.h"

class YArray;
class YGLSceneObject;
class YGLSprite;

class YGLLayouter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual YGLLayoutBox layoutBoxForObject(YGLSceneObject* object) = 0;
    virtual void layoutChildren(YGLSceneObject* object) = 0;

    // Raises each size to the object's positive minimum, then lowers it to its positive maximum
    // (so a maximum below the minimum wins).
    static void clampToSizeLimits(const YGLSceneObject* object, YGLLayoutBox& box);
    // The child at the index as a sprite, or null.
    static YSmartPtr<YGLSprite> spriteChildAt(const YArray* children, uint64_t index);

protected:
    YGLLayouter() = default;
    // A default box with the object's own flexibility flags.
    static YGLLayoutBox flexibleBoxOf(const YGLSceneObject* object);
};
