#include "RizuDuvadudova/YDirectoryEnumerator.h"

const YClassName YDirectoryEnumerator::kClassName = "YDirectoryEnumerator";

void* YDirectoryEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}
