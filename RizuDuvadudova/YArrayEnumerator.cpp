/*
 * Hands out an array's elements one by one, each nextObject call advancing an index-based cursor.
 */
#include "RizuDuvadudova/YArrayEnumerator.h"

const YClassName YArrayEnumerator::kClassName = "YArrayEnumerator";

void* YArrayEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}

YSmartPtr<YObject> YArrayEnumerator::nextObject() { return iterator_.next(); }
