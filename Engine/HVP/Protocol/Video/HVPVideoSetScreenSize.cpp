/*
 * Writes and reads a size as two 64-bit integers, where the field numbers 1 and 2 must stay the
 * same on both sides.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoSetScreenSize.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoSetScreenSize::kClassName = "HVPVideoSetScreenSize";

void* HVPVideoSetScreenSize::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoSetScreenSize::encodeFields(MDataEncoder* encoder)
{
    if (const YResult result = encoder->encodeInt64(width_, 1); result < 0) return result;
    if (const YResult result = encoder->encodeInt64(height_, 2); result < 0) return result;
    return kYResultOK;
}

YResult HVPVideoSetScreenSize::decodeFields(MDataDecoder* decoder)
{
    if (const YResult result = decoder->decodeInt64(&width_, 1, 0); result < 0) return result;
    // Decoding goes straight into the members, so a failure here can leave a new width beside the
    // old height.
    if (const YResult result = decoder->decodeInt64(&height_, 2, 0); result < 0) return result;
    return kYResultOK;
}
