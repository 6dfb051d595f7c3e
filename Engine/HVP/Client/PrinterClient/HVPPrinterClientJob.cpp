/*
 * Answers casts to a job's own class name and leaves other names to YObject.
 */
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClientJob.h"

const YClassName HVPPrinterClientJob::kClassName = "HVPPrinterClientJob";

void* HVPPrinterClientJob::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
