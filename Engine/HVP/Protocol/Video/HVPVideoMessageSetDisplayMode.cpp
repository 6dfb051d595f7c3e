/*
 * Codes two IDs, a double and a size as fields 1 to 4. No read is guarded by countOfField, as the
 * optional fields of other messages are, so an absent ID makes the decoding fail.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageSetDisplayMode.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageSetDisplayMode::kClassName = "HVPVideoMessageSetDisplayMode";

void* HVPVideoMessageSetDisplayMode::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageSetDisplayMode::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(displayID_, 1));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(modeID_, 2));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(value_, 3));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeSize(encoder, 4, size_));
    return kYResultOK;
}

YResult HVPVideoMessageSetDisplayMode::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&displayID_, 1, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&modeID_, 2, 0));
    // value_ and size_ have no getter; they are read so that coding the message again writes them
    // back.
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&value_, 3, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeSize(decoder, 4, &size_));
    return kYResultOK;
}
