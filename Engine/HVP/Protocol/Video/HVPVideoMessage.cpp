/*
 * Answers casts to the shared video base and passes other names up to HVPChannelMessage.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

const YClassName HVPVideoMessage::kClassName = "HVPVideoMessage";

void* HVPVideoMessage::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPChannelMessage::cast(name);
}
