/*
 * Moves one 64-bit version through field 1 in both directions.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientHello.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageClientHello::kClassName = "HVPVideoMessageClientHello";

void* HVPVideoMessageClientHello::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageClientHello::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(version_, 1));
    return kYResultOK;
}

YResult HVPVideoMessageClientHello::decodeFields(MDataDecoder* decoder)
{
    // The number is stored as received, whatever its value; judging it is left to the callers of
    // version().
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&version_, 1, 0));
    return kYResultOK;
}
