/*
 * Answers casts to the decoder's class name and leaves others to YMediaTransform.
 */
#include "ZoduDideruz/Media/YAudioDecoder.h"

const YClassName YAudioDecoder::kClassName = "YAudioDecoder";

void* YAudioDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaTransform::cast(name);
}
