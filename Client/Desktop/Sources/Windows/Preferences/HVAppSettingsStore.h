#pragma once
// The application settings as the preferences read and write them: the store handed in, or
// (none handed in) the shared one, looked up at each use. Every write goes through a notifying
// setter: the value stored, the store synchronised, and the settings-changed notification posted
// so that every open window refreshes. Without a store or a key nothing is written; without a
// store every switch reads off.

#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YAppSettings;

class HVAppSettingsStore {
public:
    explicit HVAppSettingsStore(YAppSettings* settings = nullptr);
    ~HVAppSettingsStore();
    HVAppSettingsStore(const HVAppSettingsStore&) = delete;
    HVAppSettingsStore& operator=(const HVAppSettingsStore&) = delete;

    // The store read and written from now on (null: the shared one).
    void setSettings(YAppSettings* settings);
    YSmartPtr<YAppSettings> settings() const;

    void setBool(bool value, const YString* key) const;
    void setInt(int32_t value, const YString* key) const;
    bool boolForKey(const char* key) const;

private:
    YSmartPtr<YAppSettings> m_settings;
};
