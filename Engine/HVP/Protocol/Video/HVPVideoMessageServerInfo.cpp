/*
 * Codes one integer and three lists of integers as fields 1 to 4, in that order both ways.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageServerInfo.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageServerInfo::kClassName = "HVPVideoMessageServerInfo";

void* HVPVideoMessageServerInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageServerInfo::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(value_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeList(encoder, 2, formats_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeList(encoder, 3, features_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeList(encoder, 4, extra_));
    return kYResultOK;
}

YResult HVPVideoMessageServerInfo::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&value_, 1, 0));
    // Emptied after field 1 was read: a message without that field fails with the former lists
    // still in place, while a failure further down has already lost them.
    formats_.clear();
    features_.clear();
    extra_.clear();
    // A list without entries in the message is no failure; it just stays empty.
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeList(decoder, 2, &formats_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeList(decoder, 3, &features_));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeList(decoder, 4, &extra_));
    return kYResultOK;
}
