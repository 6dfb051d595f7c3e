/*
 * Codes the hello's single value as a signed 64-bit integer in field 1. The field is required when
 * decoding, and a message without it is refused with an error.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientHello.h"

const YClassName HVPSoundMessageClientHello::kClassName = "HVPSoundMessageClientHello";

void* HVPSoundMessageClientHello::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageClientHello::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(value_, 1));
    return kYResultOK;
}

YResult HVPSoundMessageClientHello::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&value_, 1, 0));
    return kYResultOK;
}
