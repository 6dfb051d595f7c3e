#pragma once
// The enumerator a mutable array hands out: it walks the live array by index and is listed in
// the array's record of enumerators until it is destroyed.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YEnumerator.h"

class YMutableArrayEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YMutableArrayEnumerator(const YMutableArray* array) : array_(array) {}
    ~YMutableArrayEnumerator() override;

    void* cast(YClassName name) const override;
    YSmartPtr<YObject> nextObject() override;

private:
    friend class YMutableArray;

    uint64_t index_ = 0;
    YSmartPtr<const YMutableArray> array_;
    bool registered_ = false;
};
