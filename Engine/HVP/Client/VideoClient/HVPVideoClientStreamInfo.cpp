/*
 * Answers casts to the stream information by class name, leaving other names to YObject.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientStreamInfo.h"

const YClassName HVPVideoClientStreamInfo::kClassName = "HVPVideoClientStreamInfo";

void* HVPVideoClientStreamInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
