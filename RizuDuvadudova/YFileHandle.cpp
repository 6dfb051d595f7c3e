#include "RizuDuvadudova/YFileHandle.h"

const YClassName YFileHandle::kClassName = "YFileHandle";

void* YFileHandle::cast(YClassName name) const
{
    if (name == kClassName) return self();
    void* found = YObject::cast(name);
    if (found) return found;
    if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
        return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
    return nullptr;
}
