/*
 * Answers casts to the encoder's class name and leaves others to YMediaTransform.
 */
#include "ZoduDideruz/Media/YAudioEncoder.h"

const YClassName YAudioEncoder::kClassName = "YAudioEncoder";

void* YAudioEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaTransform::cast(name);
}
