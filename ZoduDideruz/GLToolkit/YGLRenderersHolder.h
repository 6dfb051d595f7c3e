#pragma once
// Holds the render manager's list of render trees, drawn in list order under the root, and the
// lookup colour table that maps picking colours back to objects. Its keys: 1 runs the manager's
// context callbacks on the drawing thread (the value is ignored); 2 routes a deferred high-level
// event by picking (pickEvent); 3 replaces the tree list by the given array, keeping the common
// leading trees; 4 changes the lookup table (YGLLookupColorTableEntry). Every key is accepted.

#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

#include <cstdint>
#include <unordered_map>

class YGLHiLevelEvent;

class YGLRenderersHolder : public YGLObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kContextResetKey = 1;
    static constexpr int32_t kPickEventKey = 2;
    static constexpr int32_t kRenderersKey = 3;
    static constexpr int32_t kLookupColorKey = 4;

    YGLRenderersHolder();
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // The pending list, else the applied one.
    YSmartPtr<YArray> renderers() const;
    const YMutableArray* appliedRenderers() const { return renderers_.get(); }

    // Submit key 4. The object is not retained: its owner unregisters it before it goes.
    bool registerLookupColor(YNumber* identifier, YObject* object);
    bool unregisterLookupColor(YNumber* identifier);
    // Drops every applied mapping to the object at once: what a dying object calls, since a pick
    // before its queued unregistrations are applied would find a dead object.
    void forgetLookupColorObject(const YObject* object);
    // The applied mapping, or null.
    YObject* objectForLookupColor(int64_t identifier) const;
    // Offers the event to the trees that take part in picking, from the last to the first, until
    // one handles it; when no tree found an object the manager's unhandled-event callbacks get it.
    // True when an object was found.
    bool pickEvent(YGLHiLevelEvent* event);

private:
    void reconcile(const YArray* list);

    void applyLookupColor(const YObject* value);

    YSmartPtr<YMutableArray> renderers_;
    std::unordered_map<int64_t, YObject*> lookupColors_;
};
