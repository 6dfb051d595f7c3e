/*
 * Names the class and resolves casts; other names go on to HVPInputMessage.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageClientCaps.h"

const YClassName HVPInputMessageClientCaps::kClassName = "HVPInputMessageClientCaps";

void* HVPInputMessageClientCaps::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}
