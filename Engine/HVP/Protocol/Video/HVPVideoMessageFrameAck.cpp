/*
 * Sends three times as full doubles and reads them back in the same order, without testing for
 * their presence.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameAck.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageFrameAck::kClassName = "HVPVideoMessageFrameAck";

void* HVPVideoMessageFrameAck::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageFrameAck::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(sampleTime_, 1));
    // Near 100000 seconds a float could only step by 1/128 second, almost 8 ms, so sending the
    // arrival as a double keeps the fraction.
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(arrival_, 2));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(delay_, 3));
    return kYResultOK;
}

YResult HVPVideoMessageFrameAck::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&sampleTime_, 1, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&arrival_, 2, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&delay_, 3, 0));
    return kYResultOK;
}
