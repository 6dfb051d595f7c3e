#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

void HVAppSettingsStore::setBool(bool value, const YString* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    if (!settings || !key) return;
    YAppSettings::setBoolForKey(settings, value, key);
    settings->synchronize();
    HVPostAppSettingsChanged();
}

void HVAppSettingsStore::setInt(int32_t value, const YString* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    if (!settings || !key) return;
    YAppSettings::setIntForKey(settings, value, key);
    settings->synchronize();
    HVPostAppSettingsChanged();
}

bool HVAppSettingsStore::boolForKey(const char* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    return settings && YAppSettings::boolForKey(settings, YStr(key).get());
}
