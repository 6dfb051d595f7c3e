/*
 * Names the abstract print job and answers casts to it, passing other names to YObject.
 */
#include "ZoduDideruz/SystemPrinters/YSystemPrinterJob.h"

const YClassName YSystemPrinterJob::kClassName = "YSystemPrinterJob";

void* YSystemPrinterJob::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
