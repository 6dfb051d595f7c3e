/*
 * Reads and writes single values in a settings store and announces each write. Both setters
 * resolve the store through settings(), store the value, synchronise and only then post the
 * notification, so an observer that reads back finds the new value.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

HVAppSettingsStore::HVAppSettingsStore(YAppSettings* settings) : m_settings(settings) {}

HVAppSettingsStore::~HVAppSettingsStore() = default;

void HVAppSettingsStore::setSettings(YAppSettings* settings)
{
    // Nothing is posted for a swap of stores, so the caller refreshes its own controls, as the
    // window controller's setSettings does.
    m_settings = settings;
}

YSmartPtr<YAppSettings> HVAppSettingsStore::settings() const
{
    return m_settings ? m_settings : YAppSettings::sharedSettings();
}

void HVAppSettingsStore::setBool(bool value, const YString* key) const
{
    YSmartPtr<YAppSettings> settings = this->settings();
    if (!settings || !key) return;
    YAppSettings::setBoolForKey(settings, value, key);
    settings->synchronize();
    HVPostAppSettingsChanged();
}

void HVAppSettingsStore::setInt(int32_t value, const YString* key) const
{
    YSmartPtr<YAppSettings> settings = this->settings();
    if (!settings || !key) return;
    YAppSettings::setIntForKey(settings, value, key);
    settings->synchronize();
    HVPostAppSettingsChanged();
}

bool HVAppSettingsStore::boolForKey(const char* key) const
{
    YSmartPtr<YAppSettings> settings = this->settings();
    return settings && YAppSettings::boolForKey(settings, YStr(key).get());
}
