/*
 * Keeps the position as doubles in memory but sends it as floats.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorLocation.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageCursorLocation::kClassName = "HVPVideoMessageCursorLocation";

void* HVPVideoMessageCursorLocation::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageCursorLocation::encodeFields(MDataEncoder* encoder)
{
    // Narrowing keeps 24 significant bits: whole coordinates up to 16777216 survive exactly, while
    // 1000.1 is sent as about 1000.09998.
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeFloat(float(x_), 1));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeFloat(float(y_), 2));
    return kYResultOK;
}

YResult HVPVideoMessageCursorLocation::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&x_, 1, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&y_, 2, 0));
    return kYResultOK;
}
