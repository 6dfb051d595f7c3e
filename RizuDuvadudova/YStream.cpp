#include "RizuDuvadudova/YStream.h"

const YClassName YStream::kClassName = "YStream";

void* YStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}
