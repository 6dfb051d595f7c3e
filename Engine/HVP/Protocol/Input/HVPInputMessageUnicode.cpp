/*
 * Codes typed text as a double in field 1 and a string in field 2, with the same numbers on both
 * sides.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageUnicode.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageUnicode::kClassName = "HVPInputMessageUnicode";

void* HVPInputMessageUnicode::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageUnicode::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeDouble(time_, 1));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeString(text_.get(), 2));
    return kYResultOK;
}

YResult HVPInputMessageUnicode::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&time_, 1, 0));
    // time_ has already been replaced by now, so a failure here leaves the message with its new
    // time.
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeString(&text_, 2, 0));
    return kYResultOK;
}
