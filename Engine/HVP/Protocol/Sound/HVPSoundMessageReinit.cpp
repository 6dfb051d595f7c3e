/*
 * Codes a message without fields: both methods succeed without touching the coder, since the type
 * is handled outside them.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageReinit.h"

const YClassName HVPSoundMessageReinit::kClassName = "HVPSoundMessageReinit";

void* HVPSoundMessageReinit::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPSoundMessage::cast(name);
}

YResult HVPSoundMessageReinit::encodeFields(MDataEncoder*)
{
    return kYResultOK;
}

YResult HVPSoundMessageReinit::decodeFields(MDataDecoder*)
{
    return kYResultOK;
}
