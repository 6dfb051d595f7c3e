#pragma once
// The application's own settings (view options, preferences, identifiers, time stamps) as
// property-list objects under string keys, kept in the user defaults. Two abstract names exist
// in the class factory: "YAppSettings" for the plain store and "YCloudAppSettings" for the store
// that can mirror into the cloud key-value store. The whole program uses sharedSettings and the
// typed accessors below, and calls synchronize after changes that must reach the disk at once
// (no setter synchronizes by itself).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YClassFactory;
class YCloudAppSettings;
class YNumber;

class YAppSettings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // -1 in every store.
    virtual YResult reserved();
    virtual bool hasKey(const YString* key);
    virtual YSmartPtr<YObject> objectForKey(const YString* key) = 0;
    // A null value removes the key. A value without a property-list form is refused with a
    // warning and stores nothing.
    virtual void setObjectForKey(YObject* value, const YString* key) = 0;
    virtual void setOrRemoveObjectForKey(YObject* value, const YString* key);
    virtual void removeObjectForKey(const YString* key) = 0;
    // Flushes to disk: 0, or the negative code when the settings file could not be replaced.
    // Each failure is posted on the main thread as kNotWrittenNotification (user info: "result",
    // the failing code; "path", the file), so that the user hears of it, and the first success
    // after failures as kWrittenAgainNotification.
    virtual YResult synchronize() = 0;
    static constexpr const char* kNotWrittenNotification = "YAppSettingsNotWritten";
    static constexpr const char* kWrittenAgainNotification = "YAppSettingsWrittenAgain";

    // The cloud-capable store when "YCloudAppSettings" is registered, else the plain one, else
    // null; shared instances of the shared class factory.
    static YSmartPtr<YAppSettings> sharedSettings();
    static YSmartPtr<YAppSettings> sharedLocalSettings();
    // The same lookups on a given factory.
    static YSmartPtr<YAppSettings> settingsWithFactory(YClassFactory* factory);
    static YSmartPtr<YCloudAppSettings> cloudSettings(YClassFactory* factory);
    static YSmartPtr<YAppSettings> localSettings(YClassFactory* factory);

    // Typed reads: a missing key, a null store or a value of another kind gives null, false, 0
    // or 0.0. Integer reads truncate floating values.
    static YSmartPtr<YNumber> numberForKey(YAppSettings* settings, const YString* key);
    static bool boolForKey(YAppSettings* settings, const YString* key);
    static int32_t intForKey(YAppSettings* settings, const YString* key);
    static int64_t int64ForKey(YAppSettings* settings, const YString* key);
    static double doubleForKey(YAppSettings* settings, const YString* key);
    static YSmartPtr<YString> stringForKey(YAppSettings* settings, const YString* key);

    // Typed writes: the shared true or false number; a signed 32-bit number; a 64-bit value as
    // an int32 number when it fits, else int64; a double.
    static void setBoolForKey(YAppSettings* settings, bool value, const YString* key);
    static void setIntForKey(YAppSettings* settings, int32_t value, const YString* key);
    static void setInt64ForKey(YAppSettings* settings, int64_t value, const YString* key);
    static void setDoubleForKey(YAppSettings* settings, double value, const YString* key);

protected:
    YAppSettings() = default;
    // Logs the refusal of a value that has no property-list form.
    static void warnRefusedValue(const YObject* settings, const YString* key);
};
