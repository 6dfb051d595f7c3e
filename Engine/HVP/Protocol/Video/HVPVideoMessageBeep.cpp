/*
 * Adds no fields to the message, so both directions succeed without touching the coder, and
 * decoding ignores whatever fields a received beep carries.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageBeep.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

const YClassName HVPVideoMessageBeep::kClassName = "HVPVideoMessageBeep";

void* HVPVideoMessageBeep::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPVideoMessage::cast(name);
}

YResult HVPVideoMessageBeep::encodeFields(MDataEncoder* encoder)
{
    (void)encoder;
    return kYResultOK;
}

YResult HVPVideoMessageBeep::decodeFields(MDataDecoder* decoder)
{
    (void)decoder;
    return kYResultOK;
}
