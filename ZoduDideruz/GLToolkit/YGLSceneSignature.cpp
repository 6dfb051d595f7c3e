/*
 * Feeds the applied state of a scene into one running hash, object by object and parents before
 * children. The order of the add calls is part of the result, since each byte is mixed into the
 * value left by those before it.
 */
#include "ZoduDideruz/GLToolkit/YGLSceneSignature.h"

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLShadedObject.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTexturedObject.h"

void YGLSceneSignature::addObject(const YGLSceneObject* object)
{
    add(object);
    add(object->isShownApplied());
    add(object->prepared);
    // An unprepared object adds only its identity and two flags; its matrices and drawing state
    // are left out.
    if (!object->prepared) return;
    add(object->worldMatrix().m);
    add(object->treeProjection().m);
    if (const YGLShadedObject* shaded = YCastPtr<YGLShadedObject>(object)) add(shaded->appliedEffect());
    if (const YGLTexturedObject* textured = YCastPtr<YGLTexturedObject>(object)) {
        add(textured->appliedTexture());
        add(textured->appliedFilteringMode());
    }
    if (const YGLSprite* sprite = YCastPtr<YGLSprite>(object)) {
        const YRect frame = sprite->appliedFrame();
        // Added number by number, so that no padding of the struct can enter the hash.
        add(frame.x), add(frame.y), add(frame.width), add(frame.height);
        add(sprite->appliedAlpha());
    }
}

void YGLSceneSignature::addTree(const YGLSceneObject* node)
{
    addObject(node);
    const YMutableArray* children = node->appliedChildren();
    for (uint64_t i = 0; children && i < children->count(); ++i)
        if (const YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i)))
            addTree(child);
}
