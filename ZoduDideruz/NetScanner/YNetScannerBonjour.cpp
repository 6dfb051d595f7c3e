#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"

const YClassName YNetScannerBonjour::kClassName = "YNetScannerBonjour";

void* YNetScannerBonjour::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScanner::cast(name);
}
