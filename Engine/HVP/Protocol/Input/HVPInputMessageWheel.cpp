/*
 * Codes a scroll as five numbered fields, which encodeFields and decodeFields must keep in step.
 * Decoding writes straight into the members, so a failure partway leaves the earlier fields
 * already replaced.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageWheel.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageWheel::kClassName = "HVPInputMessageWheel";

void* HVPInputMessageWheel::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageWheel::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeDouble(time_, 1));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(horizontal_, 2));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(vertical_, 3));
    // The position is a double in memory and is narrowed to float here, so digits beyond float
    // precision are lost: an x of 16777217 goes out as 16777216.
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(x_), 4));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(y_), 5));
    return kYResultOK;
}

YResult HVPInputMessageWheel::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&time_, 1, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeFloat(&horizontal_, 2, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeFloat(&vertical_, 3, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&x_, 4, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&y_, 5, 0));
    return kYResultOK;
}
