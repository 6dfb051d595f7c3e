/*
 * Creates the platform back end by asking the shared class factory for this class name, under
 * which cast() also recognises the object.
 */
#include "ZoduDideruz/NetScanner/YNetworkReachability.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YNetworkReachability::kClassName = "YNetworkReachability";

YSmartPtr<YNetworkReachability> YNetworkReachability::create()
{
    return YCast<YNetworkReachability>(YClassFactory::sharedFactory()->createInstance(true, kClassName).get());
}

void* YNetworkReachability::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
