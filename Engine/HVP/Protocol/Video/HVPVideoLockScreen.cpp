/*
 * Writes and reads the lock byte and the optional text, handing a failing coder result straight
 * back to the caller.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoLockScreen.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoLockScreen::kClassName = "HVPVideoLockScreen";

void* HVPVideoLockScreen::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoLockScreen::encodeFields(MDataEncoder* encoder)
{
    if (const YResult result = encoder->encodeUInt8(lock_, 1); result < 0) return result;
    if (text_)
        if (const YResult result = encoder->encodeString(text_.get(), 2); result < 0) return result;
    return kYResultOK;
}

YResult HVPVideoLockScreen::decodeFields(MDataDecoder* decoder)
{
    if (const YResult result = decoder->decodeUInt8(&lock_, 1, 0); result < 0) return result;
    // Counting first makes a missing text no error: text_ then keeps what it held, which is null
    // in a message built without one.
    if (decoder->countOfField(2))
        if (const YResult result = decoder->decodeString(&text_, 2, 0); result < 0) return result;
    return kYResultOK;
}
