/*
 * Codes the acknowledgement's media time as a double in field 1 and the buffered time as a 64-bit
 * integer in field 2. Both are required, and decodeFields stores each in its member as it is read.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSampleAck.h"

const YClassName HVPSoundMessageSampleAck::kClassName = "HVPSoundMessageSampleAck";

void* HVPSoundMessageSampleAck::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageSampleAck::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeDouble(time_, 1));
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(bufferedTime_, 2));
    return kYResultOK;
}

YResult HVPSoundMessageSampleAck::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeDouble(&time_, 1, 0));
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&bufferedTime_, 2, 0));
    return kYResultOK;
}
