/*
 * Gathers layout requests behind a single flag: markNow and flushDeferred raise it, takeRequest
 * lowers it, and layOut does the work on the trees it is given.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerLayout.h"

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YArray.h"

void YGLRenderManagerLayout::markNow(YGLSceneObject* object)
{
    object->markNeedsLayout();
    requested_ = true;
}

void YGLRenderManagerLayout::defer(YGLSceneObject* object)
{
    if (!deferred_) deferred_ = YMutableArray::array();
    deferred_->addObject(object);
}

bool YGLRenderManagerLayout::flushDeferred()
{
    if (!deferred_ || deferred_->count() == 0) return false;
    for (uint64_t i = 0; i < deferred_->count(); ++i)
        if (YGLSceneObject* object = YCastPtr<YGLSceneObject>(deferred_->objectAtIndex(i)))
            object->markNeedsLayout();
    // Emptied so that the next flush returns false and raises no request.
    deferred_->removeAllObjects();
    requested_ = true;
    return true;
}

bool YGLRenderManagerLayout::takeRequest()
{
    // While disabled the flag stays raised, so the request is still there once layout is enabled
    // again.
    if (!enabled_ || !requested_) return false;
    requested_ = false;
    return true;
}

void YGLRenderManagerLayout::layOut(const YArray* trees, YGLSceneObject* root)
{
    for (uint64_t i = 0; trees && i < trees->count(); ++i)
        if (YGLSceneObject* tree = YCastPtr<YGLSceneObject>(trees->objectAtIndex(i))) tree->layoutIfNeeded();
    if (root) root->layoutIfNeeded();
}
