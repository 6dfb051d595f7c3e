/*
 * Codes a key event as fields 1 to 4 in matching encode and decode steps; other names given to
 * cast go on to HVPInputMessage.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageKeyboard.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageKeyboard::kClassName = "HVPInputMessageKeyboard";

void* HVPInputMessageKeyboard::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageKeyboard::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeDouble(time_, 1));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeInt32(key_, 2));
    // A null text leaves field 3 out, while the direction keeps number 4 either way.
    if (text_) Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeString(text_.get(), 3));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt8(down_ ? 1 : 0, 4));
    return kYResultOK;
}

YResult HVPInputMessageKeyboard::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&time_, 1, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeInt32(&key_, 2, 0));
    // Tested first because the field is optional; when absent, text_ is left as it was.
    if (decoder->countOfField(3)) Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeString(&text_, 3, 0));
    uint8_t down = 0;
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt8(&down, 4, 0));
    // Any non-zero byte counts as down, though encoding writes just 0 or 1.
    down_ = down != 0;
    return kYResultOK;
}
