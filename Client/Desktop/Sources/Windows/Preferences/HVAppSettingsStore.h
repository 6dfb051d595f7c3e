#pragma once
// The shared application settings as the preferences read and write them. Every write goes
// through a notifying setter: the value stored, the store synchronised, and the settings-changed
// notification posted so that every open window refreshes. Without a shared store or a key
// nothing is written; without a store every switch reads off.

#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVAppSettingsStore {
public:
    static void setBool(bool value, const YString* key);
    static void setInt(int32_t value, const YString* key);
    static bool boolForKey(const char* key);
};
