/*
 * Carries one boolean as a byte in field 1.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoStateChange.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoStateChange::kClassName = "HVPVideoStateChange";

void* HVPVideoStateChange::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoStateChange::encodeFields(MDataEncoder* encoder)
{
    if (const YResult result = encoder->encodeUInt8(state_ ? 1 : 0, 1); result < 0) return result;
    return kYResultOK;
}

YResult HVPVideoStateChange::decodeFields(MDataDecoder* decoder)
{
    // Read into a local first, so a failed read leaves state_ as it was.
    uint8_t state = 0;
    if (const YResult result = decoder->decodeUInt8(&state, 1, 0); result < 0) return result;
    // Any nonzero byte is true: a 2 reads as true and would be encoded again as 1.
    state_ = state != 0;
    return kYResultOK;
}
