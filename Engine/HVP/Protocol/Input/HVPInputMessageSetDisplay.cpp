/*
 * Carries the display number as field 1, written by encodeFields and read back by decodeFields, so
 * the field number must stay the same in both. Casts to any other class name go on to
 * HVPInputMessage.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageSetDisplay.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageSetDisplay::kClassName = "HVPInputMessageSetDisplay";

void* HVPInputMessageSetDisplay::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageSetDisplay::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt32(display_, 1));
    return kYResultOK;
}

YResult HVPInputMessageSetDisplay::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt32(&display_, 1, 0));
    return kYResultOK;
}
