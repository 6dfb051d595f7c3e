/*
 * Names the abstract printer lister and answers casts to it, passing other names to YObject.
 */
#include "ZoduDideruz/SystemPrinters/YSystemPrinterEnumerator.h"

const YClassName YSystemPrinterEnumerator::kClassName = "YSystemPrinterEnumerator";

void* YSystemPrinterEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
