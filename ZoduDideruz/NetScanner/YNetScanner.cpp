/*
 * Answers casts to the general scanner type; other names go to YObject.
 */
#include "ZoduDideruz/NetScanner/YNetScanner.h"

const YClassName YNetScanner::kClassName = "YNetScanner";

void* YNetScanner::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
