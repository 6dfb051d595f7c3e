#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVGlobalPolicy::kClassName = "HVGlobalPolicy";

void* HVGlobalPolicy::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVGlobalPolicy> HVGlobalPolicy::installedPolicy()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory || factory->implementationCount(true, kClassName) == 0) return nullptr;
    return YCast<HVGlobalPolicy>(factory->sharedInstance(true, kClassName).get());
}

bool HVGlobalPolicy::isCloudAllowed()
{
    YSmartPtr<HVGlobalPolicy> policy = installedPolicy();
    return policy ? policy->cloudAllowed() : true;
}

bool HVGlobalPolicy::isClipboardAutosyncAllowed()
{
    YSmartPtr<HVGlobalPolicy> policy = installedPolicy();
    return policy ? policy->clipboardAutoSyncAllowed() : true;
}

bool HVGlobalPolicy::isAppleVirtualSessionForced()
{
    YSmartPtr<HVGlobalPolicy> policy = installedPolicy();
    return policy ? policy->appleVirtualSessionForced() : false;
}

bool HVGlobalPolicy::isSleepNotificationAllowed()
{
    YSmartPtr<HVGlobalPolicy> policy = installedPolicy();
    return policy ? policy->sleepNotificationAllowed() : true;
}
