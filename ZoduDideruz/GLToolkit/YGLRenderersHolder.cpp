/*
 * Owns the applied list of render trees and the applied colour table, and changes both mainly
 * through setValueForProperty, where the key picks the action. The register and unregister methods
 * do not touch the table: they submit an entry to the render manager, and applyLookupColor does
 * the work when that value comes back under its key. Picking runs on applied state, so a pick sees
 * the trees and colours as they stood when the last submitted change was applied.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"

#include "ZoduDideruz/GLToolkit/MGLPickable.h"
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLookupColorTableEntry.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

const YClassName YGLRenderersHolder::kClassName = "YGLRenderersHolder";

YGLRenderersHolder::YGLRenderersHolder() : renderers_(YMutableArray::array()) {}

void* YGLRenderersHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLObject::cast(name);
}

bool YGLRenderersHolder::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kContextResetKey) {
        if (YGLRenderManager* manager = renderManager()) manager->contextCallbacks.call();
    } else if (key == kPickEventKey) {
        if (YGLHiLevelEvent* event = YCastPtr<YGLHiLevelEvent>(value)) pickEvent(event);
    } else if (key == kRenderersKey) {
        if (const YArray* list = YCastPtr<YArray>(value)) reconcile(list);
    } else if (key == kLookupColorKey) {
        applyLookupColor(value);
    }
    // A value of the wrong class changes nothing, yet the answer is still true.
    return true;
}

YSmartPtr<YObject> YGLRenderersHolder::valueForProperty(int32_t key) const
{
    if (key == kRenderersKey) return renderers_;
    return nullptr;
}

YSmartPtr<YArray> YGLRenderersHolder::renderers() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return YSmartPtr<YArray>(renderers_.get());
    if (YSmartPtr<YArray> list = manager->propertyValue<YArray>(this, kRenderersKey)) return list;
    return YSmartPtr<YArray>(renderers_.get());
}

// As children are reconciled, without parent links.
void YGLRenderersHolder::reconcile(const YArray* list)
{
    // valueForProperty hands out renderers_ itself, so the same array can come back as the new
    // value.
    if (list == renderers_.get()) return;
    YSmartPtr<YArray> hold(const_cast<YArray*>(list));
    uint64_t n = list->count();
    uint64_t i = 0;
    // Trees shared by both lists stay in place. With a, b, c applied and a, c, d wanted, a
    // matches, b is removed, c then matches at index 1, and d is left for the loop at the end.
    while (i < n && i < renderers_->count()) {
        if (renderers_->objectAtIndex(i) == list->objectAtIndex(i)) ++i;
        else renderers_->removeObject(YSmartPtr<YObject>(renderers_->objectAtIndex(i)).get());
    }
    // The whole wanted list matched, so what lies past n is surplus. The tail moves down after
    // each removal, which is why the index stays n; an empty list clears everything.
    if (i == n) {
        while (renderers_->count() > n)
            renderers_->removeObjectAtIndex(n);
        return;
    }
    // Here the applied list has run out before the wanted one, so appending keeps the order.
    for (; i < n; ++i)
        renderers_->addObject(list->objectAtIndex(i));
}

// --- Picking.

bool YGLRenderersHolder::registerLookupColor(YNumber* identifier, YObject* object)
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !identifier || !object) return false;
    return manager->setProperty(this, YMake<YGLLookupColorTableEntry>(identifier, object).get(), kLookupColorKey);
}

bool YGLRenderersHolder::unregisterLookupColor(YNumber* identifier)
{
    YGLRenderManager* manager = renderManager();
    if (!manager || !identifier) return false;
    // An entry with a null object is the request to remove the mapping.
    return manager->setProperty(this, YMake<YGLLookupColorTableEntry>(identifier, nullptr).get(), kLookupColorKey);
}

void YGLRenderersHolder::applyLookupColor(const YObject* value)
{
    const YGLLookupColorTableEntry* entry = YCastPtr<YGLLookupColorTableEntry>(value);
    if (!entry || !entry->identifier) return;
    // The table is keyed by integer value, so two number objects that hold 7 share one mapping.
    int64_t identifier = entry->identifier->longLongValue();
    if (entry->object) lookupColors_[identifier] = entry->object;
    else lookupColors_.erase(identifier);
}

void YGLRenderersHolder::forgetLookupColorObject(const YObject* object)
{
    // One object may stand under several identifiers, so the whole table is searched.
    std::erase_if(lookupColors_, [object](const auto& mapping) { return mapping.second == object; });
}

YObject* YGLRenderersHolder::objectForLookupColor(int64_t identifier) const
{
    auto found = lookupColors_.find(identifier);
    return found == lookupColors_.end() ? nullptr : found->second;
}

bool YGLRenderersHolder::pickEvent(YGLHiLevelEvent* event)
{
    if (!event) return false;
    YSmartPtr<YGLHiLevelEvent> hold(event);
    // Picking works on a copy, so a tree that changes the list while it picks does not shift the
    // indices of this loop.
    YSmartPtr<YArray> trees = YArray::arrayWithArray(renderers_.get());
    bool found = false;
    for (uint64_t i = trees->count(); i > 0; --i) {
        MGLPickable* tree = YCastPtr<MGLPickable>(trees->objectAtIndex(i - 1));
        if (!tree || !tree->takesPartInPickingApplied()) continue;
        event->passOn = false;
        // pick must stand on the left: with found first, the short circuit would skip lower trees
        // once an object was found.
        found = tree->pick(event) || found;
        bool notHandled = event->passOn;
        event->passOn = false;
        if (!notHandled) break;
    }
    // Finding and handling are separate: a tree can handle the event and end the loop without an
    // object, and the callbacks still run.
    if (!found)
        if (YGLRenderManager* manager = renderManager()) manager->unhandledEventCallbacks.call(event);
    return found;
}
