#pragma once
// A library of further classes. The factory asks its modules, in the order they were added,
// for names its own table does not know. The base answers for no name at all.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YClassFactoryLib : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new instance of the entry at `entryIndex` (an index that indexOfClass gave), variant
    // `variant` of its implementations; null when there is none.
    virtual YSmartPtr<YObject> createInstanceAtIndex(int64_t entryIndex, int64_t variant);
    // The module's entry index of the name, or YNotFound.
    virtual int64_t indexOfClass(bool byPointer, YClassName name) const;
    virtual YSmartPtr<YObject> createInstance(bool byPointer, YClassName name, int64_t variant);
    virtual int64_t implementationCount(bool byPointer, YClassName name) const;
};
