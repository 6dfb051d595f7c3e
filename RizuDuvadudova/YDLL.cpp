/*
 * Matches its own class name first, then asks the base object.
 */
#include "RizuDuvadudova/YDLL.h"

const YClassName YDLL::kClassName = "YDLL";

void* YDLL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
