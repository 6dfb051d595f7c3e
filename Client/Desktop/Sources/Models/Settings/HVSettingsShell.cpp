/*
 * Gives the settings models the shell registered in a factory, and answers casts to its interface
 * name.
 */
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVSettingsShell::kClassName = "HVSettingsShell";

void* HVSettingsShell::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVSettingsShell> HVSettingsShell::shared(YClassFactory* factory)
{
    // Counting first means a factory without a shell gives null and is never asked for an
    // instance.
    if (!factory || factory->implementationCount(true, kClassName) == 0) return nullptr;
    return YCast<HVSettingsShell>(factory->sharedInstance(true, kClassName));
}
