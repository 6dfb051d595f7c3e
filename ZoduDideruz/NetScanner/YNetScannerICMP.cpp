#include "ZoduDideruz/NetScanner/YNetScannerICMP.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YNetScannerICMP::kClassName = "YNetScannerICMP";

YSmartPtr<YNetScannerICMP> YNetScannerICMP::create()
{
    return YCast<YNetScannerICMP>(YClassFactory::sharedFactory()->createInstance(true, kClassName).get());
}

void* YNetScannerICMP::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerIPRange::cast(name);
}
