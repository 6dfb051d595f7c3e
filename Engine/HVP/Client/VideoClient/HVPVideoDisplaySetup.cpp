/*
 * Answers casts by comparing the class name, then deferring to YObject.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoDisplaySetup.h"

const YClassName HVPVideoDisplaySetup::kClassName = "HVPVideoDisplaySetup";

void* HVPVideoDisplaySetup::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
