/*
 * Codes the display, the two areas and the quality as fields 1 to 4. The first three are read
 * unconditionally, while the quality may be missing.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageStartVideo::kClassName = "HVPVideoMessageStartVideo";

void* HVPVideoMessageStartVideo::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageStartVideo::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(displayID_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeRect(encoder, 2, logical_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeSize(encoder, 3, physical_));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(quality_, 4));
    return kYResultOK;
}

YResult HVPVideoMessageStartVideo::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&displayID_, 1, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeRect(decoder, 2, &logical_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeSize(decoder, 3, &physical_));
    // Without field 4, quality_ keeps its -1. Coding such a message again writes that -1, so the
    // agent then sees a field it never sent.
    if (decoder->countOfField(4))
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&quality_, 4, 0));
    return kYResultOK;
}
