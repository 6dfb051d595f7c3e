#include "RizuDuvadudova/YDictionaryEnumerator.h"

const YClassName YDictionaryEnumerator::kClassName = "YDictionaryEnumerator";

YSmartPtr<YObject> YDictionaryEnumerator::nextObject() { return iterator_.next(); }

void* YDictionaryEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}
