/*
 * Holds the parts of the helper that need no desktop: class lookup, the shared instance, and a
 * content scale equal to the main screen's unless a platform overrides it.
 */
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVPlatformHelper::kClassName = "HVPlatformHelper";

void* HVPlatformHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVPlatformHelper> HVPlatformHelper::instance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVPlatformHelper>(factory->sharedInstance(true, kClassName)) : nullptr;
}

double HVPlatformHelper::contentScale() { return mainScreenScale(); }
