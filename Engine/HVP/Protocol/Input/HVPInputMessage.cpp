/*
 * Supplies the input messages' class name and a cast that falls back to HVPChannelMessage.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

const YClassName HVPInputMessage::kClassName = "HVPInputMessage";

void* HVPInputMessage::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPChannelMessage::cast(name);
}
