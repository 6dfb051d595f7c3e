#pragma once
// Base of every enumerator.

#include "RizuDuvadudova/YObject.h"

class YEnumerator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The next object, retained, or null once the enumeration is exhausted (a null is final).
    virtual YSmartPtr<YObject> nextObject();
    void* cast(YClassName name) const override;
};
