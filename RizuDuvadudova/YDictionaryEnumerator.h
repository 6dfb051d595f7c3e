#pragma once
// Enumerates the keys or the values of a dictionary in table order; keeps the dictionary alive.

#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YEnumerator.h"

class YDictionaryEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    YDictionaryEnumerator(const YDictionary* dictionary, bool keys) : iterator_(dictionary, keys) {}

    YSmartPtr<YObject> nextObject() override;
    void* cast(YClassName name) const override;

private:
    YDictionaryIterator iterator_;
};
