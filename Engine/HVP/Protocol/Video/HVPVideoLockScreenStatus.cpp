/*
 * Carries the raw state byte and a flag reduced to 0 or 1, stopping at the first coder failure.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoLockScreenStatus.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoLockScreenStatus::kClassName = "HVPVideoLockScreenStatus";

void* HVPVideoLockScreenStatus::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoLockScreenStatus::encodeFields(MDataEncoder* encoder)
{
    if (const YResult result = encoder->encodeUInt8(state_, 1); result < 0) return result;
    if (const YResult result = encoder->encodeUInt8(available_ ? 1 : 0, 2); result < 0) return result;
    return kYResultOK;
}

YResult HVPVideoLockScreenStatus::decodeFields(MDataDecoder* decoder)
{
    uint8_t available = 0;
    if (const YResult result = decoder->decodeUInt8(&state_, 1, 0); result < 0) return result;
    if (const YResult result = decoder->decodeUInt8(&available, 2, 0); result < 0) return result;
    // Any non-zero byte counts as available, so a received 5 becomes true and would be sent on as
    // 1; available_ stays untouched if either read fails.
    available_ = available != 0;
    return kYResultOK;
}
