/*
 * Codes the flag as an integer in field 1, 1 for true and 0 for false; decoding takes any other
 * non-zero number as true too, and leaves the flag as it was when the read fails.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameMarker.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageFrameMarker::kClassName = "HVPVideoMessageFrameMarker";

void* HVPVideoMessageFrameMarker::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageFrameMarker::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(flag_ ? 1 : 0, 1));
    return kYResultOK;
}

YResult HVPVideoMessageFrameMarker::decodeFields(MDataDecoder* decoder)
{
    int64_t flag = 0;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&flag, 1, 0));
    flag_ = flag != 0;
    return kYResultOK;
}
