/*
 * Sends a bool as one byte, 1 or 0, and reads it back through a local byte.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorVisibility.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageCursorVisibility::kClassName = "HVPVideoMessageCursorVisibility";

void* HVPVideoMessageCursorVisibility::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageCursorVisibility::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt8(visible_ ? 1 : 0, 1));
    return kYResultOK;
}

YResult HVPVideoMessageCursorVisibility::decodeFields(MDataDecoder* decoder)
{
    // The local byte is needed because decodeUInt8 fills a uint8_t; visible_ changes only after
    // the read succeeds, and any non-zero value means visible.
    uint8_t visible = 0;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt8(&visible, 1, 0));
    visible_ = visible != 0;
    return kYResultOK;
}
