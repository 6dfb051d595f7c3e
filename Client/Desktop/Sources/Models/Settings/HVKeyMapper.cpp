/*
 * Holds the keyboard mapping profiles by name and mirrors them in the settings store under
 * "keyMappings". Construction loads what is stored, fills in the standard profiles that are absent
 * and saves if it added one. In memory a profile has the parts "shortcuts", "modifiers" and
 * "params", with shortcuts as HVShortcutMapping objects; in the store each shortcut is a
 * dictionary of numbers. The getters hand out the live containers of a known profile, so an edit
 * counts at once but reaches the store only through saveProfiles, which rewrites the whole set and
 * posts the settings change.
 */
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cstring>

namespace {

const char* const kHVKeyMapperTag = "KeyMapper";
// Keys of a stored shortcut, used by position for both reading and writing. The first four are
// 16-bit values and the last is the flag, so the order must match mappingFromStored and
// storedMapping; a changed spelling would make stored shortcuts count as incomplete.
const char* const kFields[] = {"fromModifiers", "fromXKeysym", "toModifiers", "toXKeysym", "isEnabled"};

struct Standard {
    const char* name;
    const char* loadLine;
};
// The names are also the keys in the store, and defaultProfile compares them literally, so a
// renamed entry has to be changed there too. Absent profiles are added in this order.
const Standard kStandard[] = {
    {"macVESK", "setting default Mac (VESK) profile."}, {"macSS", "setting default Mac (SS) profile."},
    {"winVESK", "setting default Win (VESK) profile."}, {"winRDP", "setting default Win (RDP) profile."},
    {"other", "setting default Other profile."},
};

struct Shortcut {
    uint16_t fromModifiers, fromXKeysym, toModifiers, toXKeysym;
};
// Both rows keep the keysym and change only the modifiers, from 0x0A to 0x08, which clears bit
// 0x02.
const Shortcut kMacShortcuts[] = {{0x0A, 0xFF09, 0x08, 0xFF09}, {0x0A, 0x0020, 0x08, 0x0020}};
// Each row is a pair: the modifier looked up, then the one it is turned into.
const char* const kMacModifiers[][2] = {{"modifier_cmd_right", "modifier_null"},
                                        {"modifier_alt_right", "modifier_null"},
                                        {"modifier_ctrl_right", "modifier_null"}};
const char* const kWinModifiers[][2] = {{"modifier_cmd", "modifier_win"},
                                        {"modifier_cmd_right", "modifier_null"},
                                        {"modifier_alt_right", "modifier_null"},
                                        {"modifier_ctrl_right", "modifier_null"}};

// Null for a null name and for names outside the table, which is how callers tell standard
// profiles from others. The comparison is exact and case-sensitive, and the result points into the
// static table, so it stays valid.
const Standard* standardProfile(const YString* name)
{
    const char* utf8 = name ? name->UTF8String() : nullptr;
    if (!utf8) return nullptr;
    for (const Standard& standard : kStandard)
        if (std::strcmp(standard.name, utf8) == 0) return &standard;
    return nullptr;
}

// Makes new, enabled mapping objects on each call, so editing one profile's shortcuts cannot alter
// the defaults given out later.
template <size_t N> YSmartPtr<YMutableArray> mappingsOf(const Shortcut (&rows)[N])
{
    YSmartPtr<YMutableArray> shortcuts = YMutableArray::array();
    for (const Shortcut& row : rows)
        shortcuts->addObject(
            YMake<HVShortcutMapping>(row.fromModifiers, row.fromXKeysym, row.toModifiers, row.toXKeysym, true));
    return shortcuts;
}

template <size_t N> YSmartPtr<YMutableDictionary> modifiersOf(const char* const (&rows)[N][2])
{
    YSmartPtr<YMutableDictionary> modifiers = YMutableDictionary::dictionary();
    for (const auto& row : rows)
        modifiers->setObjectForKey(YStr(row[1]), YStr(row[0]));
    return modifiers;
}

// Puts together the three parts that the getters and saveProfiles look up by these same names.
YSmartPtr<YMutableDictionary> profileOf(YMutableArray* shortcuts, YMutableDictionary* modifiers, int32_t mode)
{
    YSmartPtr<YMutableDictionary> params = YMutableDictionary::dictionary();
    params->setObjectForKey(YNumber::numberWithInt(mode), YStr("mode"));
    YSmartPtr<YMutableDictionary> profile = YMutableDictionary::dictionary();
    profile->setObjectForKey(shortcuts, YStr("shortcuts"));
    profile->setObjectForKey(modifiers, YStr("modifiers"));
    profile->setObjectForKey(params, YStr("params"));
    return profile;
}

// A stored mapping entry: a dictionary of five numbers, the four keys cut to 16 bits; null for
// anything else.
YSmartPtr<HVShortcutMapping> mappingFromStored(const YObject* element)
{
    const YDictionary* entry = YCastPtr<YDictionary>(element);
    if (!entry) return nullptr;
    uint32_t values[5] = {};
    for (int i = 0; i < 5; ++i) {
        YSmartPtr<YNumber> number = entry->objectForKeyAs<YNumber>(YStr(kFields[i]));
        // One missing or non-numeric field rejects the whole entry; a shortcut is not completed by
        // guesswork.
        if (!number) return nullptr;
        values[i] = number->unsignedIntValue();
        // The flag is reduced to 0 or 1, so a stored 2 counts as enabled.
        if (i == 4) values[i] = number->longValue() != 0;
    }
    // The casts keep the low 16 bits: a stored 0x1FF09 becomes 0xFF09.
    return YMake<HVShortcutMapping>(uint16_t(values[0]), uint16_t(values[1]), uint16_t(values[2]),
                                    uint16_t(values[3]), values[4] != 0);
}

// Returns the part as a new mutable dictionary, so later edits do not touch the value read from
// the store. Only a value of the wrong type is logged; an absent part is passed over quietly.
YSmartPtr<YMutableDictionary> storedPart(const YDictionary* profile, const char* part, const YString* name)
{
    YSmartPtr<YObject> value = profile->objectForKey(YStr(part));
    if (value && !YCastPtr<YDictionary>(value))
        YLog(kHVKeyMapperTag, nullptr, kYLogLevelWarn, "profile [%s]: %s is not a dictionary, ignored.", name->UTF8String(),
             part);
    return YMutableDictionary::dictionaryWithDictionary(YCastPtr<YDictionary>(value));
}

// The reverse of mappingFromStored: values are listed in the order of kFields, and the flag is
// written as 1 or 0.
YSmartPtr<YDictionary> storedMapping(const HVShortcutMapping* mapping)
{
    const int32_t values[5] = {mapping->fromModifiers, mapping->fromXKeysym, mapping->toModifiers,
                               mapping->toXKeysym, mapping->isEnabled ? 1 : 0};
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    for (int i = 0; i < 5; ++i)
        entry->setObjectForKey(YNumber::numberWithInt(values[i]), YStr(kFields[i]));
    return entry;
}

} // namespace

const YClassName HVKeyMapper::kClassName = "HVKeyMapper";

void HVKeyMapper::registerClass(YClassFactory* factory) { factory->registerClass(kClassName, &createShared); }

// The shared mapper works on the shared settings store.
YObject* HVKeyMapper::createShared() { return new HVKeyMapper(YAppSettings::sharedSettings()); }

YSmartPtr<HVKeyMapper> HVKeyMapper::sharedMapper()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVKeyMapper>(factory->sharedInstance(true, kClassName)) : nullptr;
}

HVKeyMapper::HVKeyMapper(YAppSettings* settings) : settings_(settings), profiles_(YMutableDictionary::dictionary())
{
    // Needs profiles_ to exist already. When a standard profile is absent this also writes the
    // store and posts the settings change from within construction.
    loadProfiles();
}

HVKeyMapper::~HVKeyMapper() = default;

void* HVKeyMapper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Stored profiles go in first and defaults only fill the gaps, so a user's version of a standard
// profile is kept. With only "winRDP" stored, the other four are added and saved together; with
// all five stored, nothing is written.
void HVKeyMapper::loadProfiles()
{
    YSmartPtr<YObject> stored = settings_ ? settings_->objectForKey(YStr("keyMappings")) : nullptr;
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(stored))
        loadStoredProfiles(dictionary);
    else if (stored)
        YLog(kHVKeyMapperTag, this, kYLogLevelWarn, "stored profiles are not a dictionary, using the defaults.");
    bool added = false;
    for (const Standard& standard : kStandard) {
        YSmartPtr<YString> name = YStr(standard.name);
        if (profiles_->objectForKey(name)) continue;
        YLog(kHVKeyMapperTag, this, kYLogLevelDebug, "%s", standard.loadLine);
        profiles_->setObjectForKey(defaultProfile(name), name);
        added = true;
    }
    // A single save after the loop, so several added profiles cause one write and one
    // notification.
    if (added) saveProfiles();
}

// Takes over each usable profile, whether or not its name is a standard one, and skips bad entries
// one at a time: a broken shortcut costs only itself, a part of the wrong type only that part.
void HVKeyMapper::loadStoredProfiles(const YDictionary* stored)
{
    YLog(kHVKeyMapperTag, this, kYLogLevelDebug, "loading profiles.");
    YSmartPtr<YMutableArray> names = stored->allKeys();
    for (uint64_t i = 0; i < names->count(); ++i) {
        const YString* name = YCastPtr<YString>(names->objectAtIndex(i));
        const YDictionary* profile = YCastPtr<YDictionary>(stored->objectForKey(names->objectAtIndex(i)));
        // The key must be a string and the value a dictionary; the index is logged because there
        // may be no name to print.
        if (!name || !profile) {
            YLog(kHVKeyMapperTag, this, kYLogLevelWarn, "profile entry %llu is not a named dictionary, ignored.",
                 static_cast<unsigned long long>(i));
            continue;
        }
        YSmartPtr<YMutableArray> shortcuts = YMutableArray::array();
        YSmartPtr<YObject> storedShortcuts = profile->objectForKey(YStr("shortcuts"));
        if (const YArray* list = YCastPtr<YArray>(storedShortcuts)) {
            for (uint64_t j = 0; j < list->count(); ++j) {
                if (YSmartPtr<HVShortcutMapping> mapping = mappingFromStored(list->objectAtIndex(j)))
                    shortcuts->addObject(mapping);
                else
                    YLog(kHVKeyMapperTag, this, kYLogLevelWarn, "profile [%s]: shortcut %llu is incomplete, dropped.",
                         name->UTF8String(), static_cast<unsigned long long>(j));
            }
        } else if (storedShortcuts) {
            YLog(kHVKeyMapperTag, this, kYLogLevelWarn, "profile [%s]: shortcuts are not an array, ignored.", name->UTF8String());
        }
        // Rebuilt with all three parts, even those absent in the store, so the getters find a live
        // container for each. Other keys of the stored profile are not carried over.
        YSmartPtr<YMutableDictionary> loaded = YMutableDictionary::dictionary();
        loaded->setObjectForKey(shortcuts, YStr("shortcuts"));
        loaded->setObjectForKey(storedPart(profile, "modifiers", name), YStr("modifiers"));
        loaded->setObjectForKey(storedPart(profile, "params", name), YStr("params"));
        profiles_->setObjectForKey(loaded, const_cast<YString*>(name));
    }
}

// Gives the live profile, not a copy; null for a null or unknown name.
YSmartPtr<YMutableDictionary> HVKeyMapper::profile(const YString* name) const
{
    return name ? YCast<YMutableDictionary>(profiles_->objectForKey(name)) : nullptr;
}

YSmartPtr<YMutableArray> HVKeyMapper::shortcuts(const YString* name)
{
    YSmartPtr<YMutableDictionary> found = profile(name);
    YSmartPtr<YMutableArray> live = found ? YCast<YMutableArray>(found->objectForKey(YStr("shortcuts"))) : nullptr;
    // For an unknown profile the caller gets a new array that belongs to nothing, so it can be
    // read without a null check, but additions to it are not kept.
    return live ? live : YMutableArray::array();
}

YSmartPtr<YMutableDictionary> HVKeyMapper::modifiers(const YString* name)
{
    YSmartPtr<YMutableDictionary> found = profile(name);
    YSmartPtr<YMutableDictionary> live =
        found ? YCast<YMutableDictionary>(found->objectForKey(YStr("modifiers"))) : nullptr;
    // The same stand-alone fallback as in shortcuts.
    return live ? live : YMutableDictionary::dictionary();
}

// Gives the live params and fills in a missing mode for a standard profile: a stored "macSS"
// without one gets 2. The filled value sits in memory until the next save.
YSmartPtr<YMutableDictionary> HVKeyMapper::params(const YString* name)
{
    YSmartPtr<YMutableDictionary> found = profile(name);
    YSmartPtr<YMutableDictionary> live =
        found ? YCast<YMutableDictionary>(found->objectForKey(YStr("params"))) : nullptr;
    if (!live) return YMutableDictionary::dictionary();
    YSmartPtr<YString> key = YStr("mode");
    if (!live->objectForKey(key) && standardProfile(name))
        live->setObjectForKey(defaultParams(name)->objectForKey(key), key);
    return live;
}

// Gives 0 for an unknown profile, for a non-standard one without a mode and for a mode that is not
// a number.
int32_t HVKeyMapper::mode(const YString* name)
{
    YSmartPtr<YNumber> value = params(name)->objectForKeyAs<YNumber>(YStr("mode"));
    return value ? value->intValue() : 0;
}

// Replaces one part of an existing profile. It does not create profiles: an unknown name or a null
// value changes nothing and skips the save as well. Passing save as false lets a caller set
// several parts and write them together with the last one.
void HVKeyMapper::setPart(const YString* name, const char* part, YObject* value, bool save)
{
    YSmartPtr<YMutableDictionary> found = profile(name);
    if (!found || !value) return;
    found->setObjectForKey(value, YStr(part));
    if (save) saveProfiles();
}

void HVKeyMapper::setShortcuts(const YString* name, YMutableArray* shortcuts, bool save)
{
    setPart(name, "shortcuts", shortcuts, save);
}

void HVKeyMapper::setModifiers(const YString* name, YMutableDictionary* modifiers, bool save)
{
    YConsolePrintObject(modifiers);
    setPart(name, "modifiers", modifiers, save);
}

void HVKeyMapper::setParams(const YString* name, YMutableDictionary* params, bool save)
{
    setPart(name, "params", params, save);
}

void HVKeyMapper::setMode(const YString* name, int32_t mode)
{
    // Works on the live params, so the other values beside "mode" are kept; setParams then puts
    // them back and saves.
    YSmartPtr<YMutableDictionary> live = params(name);
    live->setObjectForKey(YNumber::numberWithInt(mode), YStr("mode"));
    setParams(name, live, true);
    HVPostAppSettingsChanged();
}

// Returns the first enabled mapping whose modifiers and keysym both match exactly. Modifiers are
// compared as a whole, not as a mask: a mapping from 0x0A is not found for 0x0B. Order in the list
// decides between duplicates, and a disabled one does not hide an enabled one behind it. The
// result is the live object, so changing it changes the profile.
YSmartPtr<HVShortcutMapping> HVKeyMapper::findShortcutMapping(const YString* name, uint16_t modifiers,
                                                              uint16_t keysym)
{
    YLog(kHVKeyMapperTag, this, kYLogLevelDebug, "profile: %s.", name && name->UTF8String() ? name->UTF8String() : "NULL");
    YSmartPtr<YMutableArray> list = shortcuts(name);
    for (uint64_t i = 0; i < list->count(); ++i) {
        HVShortcutMapping* mapping = YCastPtr<HVShortcutMapping>(list->objectAtIndex(i));
        if (mapping && mapping->isEnabled && mapping->fromModifiers == modifiers && mapping->fromXKeysym == keysym)
            return YSmartPtr<HVShortcutMapping>(mapping);
    }
    return nullptr;
}

YSmartPtr<YString> HVKeyMapper::defaultProfileName() { return YStr("winVESK"); }

// Builds new containers on each call, so a result may become a live profile and be edited freely.
// An unsupported name gives a dictionary without any of the three parts.
YSmartPtr<YMutableDictionary> HVKeyMapper::defaultProfile(const YString* name)
{
    const Standard* standard = standardProfile(name);
    if (!standard) {
        YLog(kHVKeyMapperTag, nullptr, kYLogLevelWarn, "unsupported profile [%s].",
             name && name->UTF8String() ? name->UTF8String() : "(null)");
        return YMutableDictionary::dictionary();
    }
    // Of the standard profiles, only this one starts with shortcuts of its own.
    if (std::strcmp(standard->name, "macVESK") == 0)
        return profileOf(mappingsOf(kMacShortcuts), modifiersOf(kMacModifiers), 0);
    // A Linux user's Ctrl shortcuts are Ctrl shortcuts on Windows too: unlike a Mac's Cmd ones,
    // Super+letter needs no turning into Ctrl+letter, and Super stays the Windows key.
    if (std::strcmp(standard->name, "winVESK") == 0 || std::strcmp(standard->name, "winRDP") == 0)
        return profileOf(YMutableArray::array(), modifiersOf(kWinModifiers), 0);
    // "macSS" and "other" reach this point: both start with no shortcuts or modifiers and differ
    // only in the mode, 2 against 0.
    int32_t mode = std::strcmp(standard->name, "macSS") == 0 ? 2 : 0;
    return profileOf(YMutableArray::array(), YMutableDictionary::dictionary(), mode);
}

// Builds the whole default profile and copies out one part, as the next two methods do, so the
// result is separate from the live profile and shows the defaults even after the user has changed
// it.
YSmartPtr<YArray> HVKeyMapper::defaultShortcuts(const YString* name)
{
    return YArray::arrayWithArray(defaultProfile(name)->objectForKeyAs<YArray>(YStr("shortcuts")));
}

YSmartPtr<YDictionary> HVKeyMapper::defaultModifiers(const YString* name)
{
    return YDictionary::dictionaryWithDictionary(defaultProfile(name)->objectForKeyAs<YDictionary>(YStr("modifiers")));
}

YSmartPtr<YDictionary> HVKeyMapper::defaultParams(const YString* name)
{
    return YDictionary::dictionaryWithDictionary(defaultProfile(name)->objectForKeyAs<YDictionary>(YStr("params")));
}

// Replaces all three parts of a standard profile, dropping the user's changes. Containers obtained
// from the getters earlier belong to the replaced profile, so callers must fetch them again. For
// another name no profile changes, though the save below still runs.
void HVKeyMapper::resetProfile(const YString* name)
{
    if (const Standard* standard = standardProfile(name)) {
        YLog(kHVKeyMapperTag, this, kYLogLevelDebug, "%s", standard->loadLine);
        profiles_->setObjectForKey(defaultProfile(name), const_cast<YString*>(name));
    }
    saveProfiles();
}

// Writes the full set of profiles, not just the changed one, replacing the previous value of
// "keyMappings". It builds a separate tree for this, because the live shortcuts are
// HVShortcutMapping objects and have to be turned into dictionaries of numbers. Elements of
// another type are left out.
void HVKeyMapper::saveProfiles()
{
    YLog(kHVKeyMapperTag, this, kYLogLevelDebug, "saving profiles.");
    YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> names = profiles_->allKeys();
    for (uint64_t i = 0; i < names->count(); ++i) {
        YObject* name = names->objectAtIndex(i);
        const YDictionary* profile = YCastPtr<YDictionary>(profiles_->objectForKey(name));
        if (!profile) continue;
        YSmartPtr<YMutableArray> stored = YMutableArray::array();
        if (const YArray* list = profile->objectForKeyAs<YArray>(YStr("shortcuts")).get()) {
            for (uint64_t j = 0; j < list->count(); ++j)
                if (const HVShortcutMapping* mapping = YCastPtr<HVShortcutMapping>(list->objectAtIndex(j)))
                    stored->addObject(storedMapping(mapping));
        }
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        entry->setObjectForKey(stored, YStr("shortcuts"));
        // Modifiers and params are copied, so a later unsaved edit of the live dictionaries does
        // not change the tree handed to the store.
        entry->setObjectForKey(YMutableDictionary::dictionaryWithDictionary(profile->objectForKeyAs<YDictionary>(YStr("modifiers"))),
                               YStr("modifiers"));
        entry->setObjectForKey(YMutableDictionary::dictionaryWithDictionary(profile->objectForKeyAs<YDictionary>(YStr("params"))),
                               YStr("params"));
        all->setObjectForKey(entry, name);
    }
    // Without a store the profiles live in memory only, and observers are still told of the
    // change.
    if (settings_) {
        settings_->setObjectForKey(all, YStr("keyMappings"));
        settings_->synchronize();
    }
    // Posted after the synchronisation, so observers that re-read the store find the new profiles.
    HVPostAppSettingsChanged();
}
