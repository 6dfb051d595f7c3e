/*
 * Codes the agent's formats between a number in field 1 and a list of integers, which goes out as
 * one field 3 per value. The number and formats are required to decode, the integers are not.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"

const YClassName HVPSoundMessageServerFormats::kClassName = "HVPSoundMessageServerFormats";

void* HVPSoundMessageServerFormats::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageServerFormats::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(param_, 1));
    Y_MEDIA_CHECK(kHVPSoundSource, HVPSoundEncodeFormats(encoder, 2, formats_.get()));
    for (int64_t value : paramList_) Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(value, 3));
    return kYResultOK;
}

YResult HVPSoundMessageServerFormats::decodeFields(MDataDecoder* decoder)
{
    int64_t param = 0;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&param, 1, 0));
    YSmartPtr<YArray> formats;
    Y_MEDIA_CHECK(kHVPSoundSource, HVPSoundDecodeFormats(decoder, 2, &formats));
    param_ = param;
    formats_ = formats;
    paramList_.clear();
    const uint64_t count = decoder->countOfField(3);
    for (uint64_t index = 0; index < count; ++index) {
        int64_t value = 0;
        // An unreadable value ends the list but not the message: if the second of three fails, the
        // list keeps the first and the decode still succeeds.
        if (decoder->decodeInt64(&value, 3, index) < 0) break;
        paramList_.push_back(value);
    }
    return kYResultOK;
}
