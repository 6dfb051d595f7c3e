/*
 * Codes a cursor's bitmap, hot spot, slot and scale, stopping at the first step that fails.
 * Decoding fills the members one after another, so a late failure leaves the earlier ones changed.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageNewCursorImage.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageNewCursorImage::kClassName = "HVPVideoMessageNewCursorImage";

void* HVPVideoMessageNewCursorImage::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageNewCursorImage::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeBitmap(encoder, 1, image_.get()));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(hotX_, 2));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(hotY_, 3));
    // Slot 0 is a real slot and is written; for -1 the field is left out, and the reader falls
    // back to its default.
    if (slot_ >= 0)
        Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt32(slot_, 4));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(scale_, 5));
    return kYResultOK;
}

YResult HVPVideoMessageNewCursorImage::decodeFields(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeBitmap(decoder, 1, &image_));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&hotX_, 2, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&hotY_, 3, 0));
    // Absence is no error: slot_ stays untouched, which means -1 in a new message.
    if (decoder->countOfField(4))
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&slot_, 4, 0));
    if (decoder->countOfField(5))
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&scale_, 5, 0));
    return kYResultOK;
}
