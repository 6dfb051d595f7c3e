#pragma once
// Base of every enumerator.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YEnumerator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The next object, retained, or null once the enumeration is exhausted (a null is final).
    virtual YSmartPtr<YObject> nextObject();
    void* cast(YClassName name) const override;

    // The next object as a T: null at the end and for an object of another class (which is
    // consumed all the same).
    template <class T> YSmartPtr<T> nextAs()
    {
        YSmartPtr<YObject> next = nextObject();
        return YCast<T>(next.get());
    }
    YSmartPtr<YString> nextString() { return nextAs<YString>(); }
};
