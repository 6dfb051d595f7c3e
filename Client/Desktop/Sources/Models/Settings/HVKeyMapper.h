#pragma once
// The keyboard mapping profiles that sessions apply to local key presses, stored together under
// the application settings key "keyMappings". Five profile names are standard (macVESK, macSS,
// winVESK, winRDP, other); any other name found in the stored data is kept and written back.
// A profile is a mutable dictionary of "shortcuts" (HVShortcutMapping, in the user's order),
// "modifiers" (local modifier name to remote modifier name) and "params" ("mode": 0 smart
// keyboard, 1 raw keys, 2 raw keys with all shortcuts). Main thread only. Log tag "KeyMapper".
//
// The getters hand out the live containers: a caller that changes them calls saveProfiles.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVShortcutMapping;
class YAppSettings;
class YClassFactory;

class HVKeyMapper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    // The factory's singleton over the shared settings store, made (and loaded) on first use.
    static YSmartPtr<HVKeyMapper> sharedMapper();

    // Loads the profiles from the store, writing the missing standard ones back at once.
    explicit HVKeyMapper(YAppSettings* settings);
    ~HVKeyMapper() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YMutableArray> shortcuts(const YString* profile);
    YSmartPtr<YMutableDictionary> modifiers(const YString* profile);
    // Stores the default profile's mode into the live parameters first when they have none.
    YSmartPtr<YMutableDictionary> params(const YString* profile);
    int32_t mode(const YString* profile);

    // The setters keep the given object itself; a name without a profile stores nothing.
    void setShortcuts(const YString* profile, YMutableArray* shortcuts, bool save);
    void setModifiers(const YString* profile, YMutableDictionary* modifiers, bool save);
    void setParams(const YString* profile, YMutableDictionary* params, bool save);
    // Saves, then posts "HVAppSettingsChanged" once more.
    void setMode(const YString* profile, int32_t mode);

    // The first enabled mapping whose from-side equals the mask and keysym; null when none.
    YSmartPtr<HVShortcutMapping> findShortcutMapping(const YString* profile, uint16_t modifiers, uint16_t keysym);

    // The profile shown where no session names one: this client runs on a PC keyboard, so a
    // Windows profile ("winVESK"), whose shortcuts read in PC key names on both sides.
    static YSmartPtr<YString> defaultProfileName();
    // A new default profile; an empty one (logged) for a name that is not standard.
    static YSmartPtr<YMutableDictionary> defaultProfile(const YString* profile);
    static YSmartPtr<YArray> defaultShortcuts(const YString* profile);
    static YSmartPtr<YDictionary> defaultModifiers(const YString* profile);
    static YSmartPtr<YDictionary> defaultParams(const YString* profile);

    // A standard profile goes back to its default; saves in every case.
    void resetProfile(const YString* profile);
    // Replaces the stored value with every profile in memory, synchronises, posts
    // "HVAppSettingsChanged".
    void saveProfiles();

    YMutableDictionary* profiles() const { return profiles_.get(); }

private:
    static YObject* createShared();
    void loadProfiles();
    void loadStoredProfiles(const YDictionary* stored);
    YSmartPtr<YMutableDictionary> profile(const YString* name) const;
    void setPart(const YString* profile, const char* part, YObject* value, bool save);

    YSmartPtr<YAppSettings> settings_;
    YSmartPtr<YMutableDictionary> profiles_;
};
