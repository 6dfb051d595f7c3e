/*
 * Answers casts to this class by name, leaving other names to YObject.
 */
#include "Engine/HVP/Protocol/Printer/HVPPrinterDeviceInfo.h"

const YClassName HVPPrinterDeviceInfo::kClassName = "HVPPrinterDeviceInfo";

void* HVPPrinterDeviceInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
