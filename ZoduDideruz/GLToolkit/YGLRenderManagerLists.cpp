/*
 * Edits the children and renderers lists under the manager's mutex, which is held from reading the
 * current list until the new one is submitted, so that no change made under that mutex can slip in
 * between and be lost. Both methods end in the manager's setProperty, except when a waiting
 * renderers list could be edited directly.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerLists.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include <mutex>

bool YGLRenderManagerLists::changeChildren(YGLRenderManager& manager, YGLSceneObject* parent,
                                           YGLSceneObject* child, const YArray* more, Operation operation)
{
    std::lock_guard<YMutexInline> lock(manager.mutex());
    if (manager.isStoppedLocked() || !parent) return false;
    YSmartPtr<YMutableArray> list;
    if (operation == kRemoveAll) {
        list = YMutableArray::array();
    } else {
        YSmartPtr<YArray> current = manager.pendingValueOf<YArray>(parent, kChildrenKey);
        if (!current) current = manager.appliedPropertyValue<YArray>(parent, kChildrenKey);
        // The change goes into a copy, so the list read above keeps its contents. A null child or
        // null `more` still submits the copy, unchanged.
        list = YMutableArray::arrayWithArray(current.get());
        if (operation == kAdd && child) list->addObject(child);
        if (operation == kAddAll && more) list->addObjectsFromArray(more);
        if (operation == kRemove && child) list->removeObject(child);
    }
    return manager.setProperty(parent, list.get(), kChildrenKey);
}

bool YGLRenderManagerLists::changeRenderers(YGLRenderManager& manager, YGLSceneObject* tree,
                                            Operation operation)
{
    std::lock_guard<YMutexInline> lock(manager.mutex());
    YGLRenderersHolder* holder = manager.renderersHolder();
    if (manager.isStoppedLocked() || !holder) return false;
    YSmartPtr<YMutableArray> pending = manager.pendingMutableArray(holder, kRenderersKey);
    // Applied [x], then adding a and b before a frame: the first call submits [x, a], the second
    // finds it waiting and appends b, with nothing further to submit.
    bool submitNew = !pending;
    if (operation == kRemoveAll) {
        if (pending)
            pending->removeAllObjects();
        else
            pending = YMutableArray::array();
    } else {
        if (!pending) {
            YSmartPtr<YArray> applied = manager.appliedPropertyValue<YArray>(holder, kRenderersKey);
            pending = YMutableArray::arrayWithArray(applied.get());
        }
        if (operation == kAdd && tree) pending->addObject(tree);
        if (operation == kRemove && tree) pending->removeObject(tree);
    }
    return !submitNew || manager.setProperty(holder, pending.get(), kRenderersKey);
}
