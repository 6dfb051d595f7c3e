#pragma once
// A new, empty message of the class that a video message type names, for decoding into; null
// for a number no message has.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

YSmartPtr<HVPVideoMessage> HVPVideoMessageMake(uint8_t type);
