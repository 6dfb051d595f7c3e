/*
 * Writes and reads the answer to a training as two 64-bit integers, field 1 then field 2.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTrainingAck.h"

const YClassName HVPSoundMessageTrainingAck::kClassName = "HVPSoundMessageTrainingAck";

void* HVPSoundMessageTrainingAck::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageTrainingAck::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(stamp_, 1));
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(payloadSize_, 2));
    return kYResultOK;
}

YResult HVPSoundMessageTrainingAck::decodeFields(MDataDecoder* decoder)
{
    // Unlike the filler of a training, neither field is counted first, because encodeFields writes
    // both even when they are zero.
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&stamp_, 1, 0));
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&payloadSize_, 2, 0));
    return kYResultOK;
}
