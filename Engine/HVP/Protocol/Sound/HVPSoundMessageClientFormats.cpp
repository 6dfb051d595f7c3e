/*
 * Codes the client's format list as a number in field 1 and one field 2 per media type, through
 * the shared list functions.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientFormats.h"

const YClassName HVPSoundMessageClientFormats::kClassName = "HVPSoundMessageClientFormats";

void* HVPSoundMessageClientFormats::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageClientFormats::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeUInt32(param_, 1));
    Y_MEDIA_CHECK(kHVPSoundSource, HVPSoundEncodeFormats(encoder, 2, formats_.get()));
    return kYResultOK;
}

YResult HVPSoundMessageClientFormats::decodeFields(MDataDecoder* decoder)
{
    uint32_t param = 0;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeUInt32(&param, 1, 0));
    YSmartPtr<YArray> formats;
    Y_MEDIA_CHECK(kHVPSoundSource, HVPSoundDecodeFormats(decoder, 2, &formats));
    // Set only after both reads succeeded, so a failed decode leaves the former number and list
    // together.
    param_ = param;
    formats_ = formats;
    return kYResultOK;
}
