/*
 * Answers the element at the current index on each step, and null once the index reaches the
 * array's present count, which is read anew each time.
 */
#include "RizuDuvadudova/YMutableArrayEnumerator.h"

const YClassName YMutableArrayEnumerator::kClassName = "YMutableArrayEnumerator";

YMutableArrayEnumerator::~YMutableArrayEnumerator()
{
    // array_ is released only after this body, so the array can still be called here.
    if (registered_) array_->unregisterEnumerator(this);
}

void* YMutableArrayEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}

YSmartPtr<YObject> YMutableArrayEnumerator::nextObject()
{
    if (index_ >= array_->count()) return nullptr;
    return array_->objectAtIndex(index_++);
}
