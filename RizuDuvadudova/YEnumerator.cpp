#include "RizuDuvadudova/YEnumerator.h"

const YClassName YEnumerator::kClassName = "YEnumerator";

YSmartPtr<YObject> YEnumerator::nextObject() { return nullptr; }

void* YEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
