#pragma once
// An enumerator over an array, by index, following the array's current count.

#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YEnumerator.h"

class YArrayEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YArrayEnumerator(const YArray* array) : iterator_(array) {}

    void* cast(YClassName name) const override;
    YSmartPtr<YObject> nextObject() override;

private:
    YArrayIterator iterator_;
};
