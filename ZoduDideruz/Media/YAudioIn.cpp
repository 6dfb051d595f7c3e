#include "ZoduDideruz/Media/YAudioIn.h"

const YClassName YAudioIn::kClassName = "YAudioIn";

void* YAudioIn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
