/*
 * Answers casts to a printer entry's own class name, leaving others to YObject.
 */
#include "Engine/HVP/Client/PrinterClient/HVPPrinterInfo.h"

const YClassName HVPPrinterInfo::kClassName = "HVPPrinterInfo";

void* HVPPrinterInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
