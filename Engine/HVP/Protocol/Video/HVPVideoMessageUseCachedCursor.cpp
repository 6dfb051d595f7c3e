/*
 * Codes one required integer, the slot, as field 1. It is the number that a NewCursorImage carried
 * in its field 4, such as the 5 in both messages of the round trip test.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageUseCachedCursor.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageUseCachedCursor::kClassName = "HVPVideoMessageUseCachedCursor";

void* HVPVideoMessageUseCachedCursor::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageUseCachedCursor::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(slot_, 1));
    return kYResultOK;
}

YResult HVPVideoMessageUseCachedCursor::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&slot_, 1, 0));
    return kYResultOK;
}
