/*
 * Carries a training message's stamp and optional filler through the encoder and decoder, field
 * numbers matching on both sides.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTraining.h"

const YClassName HVPSoundMessageTraining::kClassName = "HVPSoundMessageTraining";

void* HVPSoundMessageTraining::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageTraining::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(stamp_, 1));
    // Without a payload field 2 is left out; decodeFields counts the field before reading it, so
    // absent filler comes back as null.
    if (payload_) Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeBytes(payload_->bytes(), payload_->length(), 2));
    return kYResultOK;
}

YResult HVPSoundMessageTraining::decodeFields(MDataDecoder* decoder)
{
    int64_t stamp = 0;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&stamp, 1, 0));
    YSmartPtr<YData> payload;
    if (decoder->countOfField(2)) Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeData(&payload, 2, 0));
    stamp_ = stamp;
    payload_ = payload;
    return kYResultOK;
}
