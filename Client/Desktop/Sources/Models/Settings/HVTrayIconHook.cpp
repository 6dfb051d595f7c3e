/*
 * Finds the status-bar icon hook registered in a factory and answers casts to its interface name.
 */
#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVTrayIconHook::kClassName = "HVTrayIconHook";

void* HVTrayIconHook::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVTrayIconHook> HVTrayIconHook::shared(YClassFactory* factory)
{
    // A null factory or one without a registered hook gives null, which callers must expect.
    if (!factory || factory->implementationCount(true, kClassName) == 0) return nullptr;
    return YCast<HVTrayIconHook>(factory->sharedInstance(true, kClassName));
}
