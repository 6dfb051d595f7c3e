/*
 * Codes a pointer event as fields 1 to 7, with encodeFields and decodeFields using the same
 * numbers. A field number changed in one must be changed in the other.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageMouse.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPInputMessageMouse::kClassName = "HVPInputMessageMouse";

void* HVPInputMessageMouse::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageMouse::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeDouble(time_, 1));
    // Narrowing loses precision: 0.1 comes back as about 0.1000000015, so a decoded position need
    // not equal the one sent. The time above stays a double.
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(x_), 2));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(y_), 3));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt32(buttons_, 4));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt8(flag_ ? 1 : 0, 5));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(dx_), 6));
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeFloat(float(dy_), 7));
    return kYResultOK;
}

YResult HVPInputMessageMouse::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&time_, 1, 0));
    // Reads a field that was written as a float straight into a double, relying on decodeDouble to
    // accept the narrower form.
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&x_, 2, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&y_, 3, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt32(&buttons_, 4, 0));
    // Goes through a byte because the wire has no bool here; any non-zero value sets the flag.
    uint8_t flag = 0;
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt8(&flag, 5, 0));
    flag_ = flag != 0;
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&dx_, 6, 0));
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeDouble(&dy_, 7, 0));
    return kYResultOK;
}
