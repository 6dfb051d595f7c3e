/*
 * Codes the error's number in field 1 and its text in field 2. A null text is not written, while
 * decodeFields requires the field.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageError.h"

const YClassName HVPSoundMessageError::kClassName = "HVPSoundMessageError";

void* HVPSoundMessageError::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageError::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeInt64(code_, 1));
    if (text_) Y_MEDIA_CHECK(kHVPSoundSource, encoder->encodeString(text_.get(), 2));
    return kYResultOK;
}

YResult HVPSoundMessageError::decodeFields(MDataDecoder* decoder)
{
    int64_t code = 0;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeInt64(&code, 1, 0));
    YSmartPtr<YString> text;
    Y_MEDIA_CHECK(kHVPSoundSource, decoder->decodeString(&text, 2, 0));
    // Keeps the low 32 bits, which undoes the widening in encodeFields: -1 comes back as -1.
    code_ = int32_t(code);
    text_ = text;
    return kYResultOK;
}
