#pragma once
// A set that changes through its mutators. Adding an object equal to a member replaces the
// member, so the set keeps the newest of equal objects. Null objects are refused.

#include "RizuDuvadudova/YSet.h"

class YMutableSet : public YSet {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableSet() = default;

    static YSmartPtr<YMutableSet> set();
    static YSmartPtr<YMutableSet> setWithObject(YObject* object);
    static YSmartPtr<YMutableSet> setWithObjects(YObject* object, ...);
    static YSmartPtr<YMutableSet> setWithSet(const YSet* other);

    void* cast(YClassName name) const override;

    void addObject(YObject* object);
    void removeObject(const YObject* object);
    // Empties the set and goes back to 8 buckets.
    void removeAllObjects();
    // Every member of the other in its table order; null does nothing.
    void unionSet(const YSet* other);
    // Every element of the array in index order; null does nothing.
    void addObjectsFromArray(const YArray* array);
};
