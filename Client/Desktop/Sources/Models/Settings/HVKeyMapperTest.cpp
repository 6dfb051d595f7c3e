/*
 * Runs HVKeyMapper against a real settings store and checks what it holds in memory, what it logs,
 * what it posts and what ends up in the settings file. Tests put hand-built dictionaries under
 * "keyMappings", synchronise, and then construct a mapper on a newly opened store, so loading
 * starts from written data. Mappings are compared as short text lines, and saved results are read
 * back through another store or a second mapper. The synchronisation and change counters show when
 * a save happened, so they have to be in place before the step they measure.
 */
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/Settings/SettingsTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

using namespace settings::test;
using appservices::test::plistlibCompare;

namespace {

// The number is 64 bits wide so that a test can store values that do not fit a mapping's 16-bit
// field, such as the keysym 0x1FF09.
YSmartPtr<YNumber> num(int64_t value) { return YNumber::numberWithLongLong(value); }

// Builds one shortcut in its stored form, with the five keys the loader looks for. isEnabled is a
// number rather than a bool, so tests can store 2 as well as 0 and 1.
YSmartPtr<YMutableDictionary> entry(int64_t fromModifiers, int64_t fromKeysym, int64_t toModifiers,
                                    int64_t toKeysym, int64_t enabled)
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    result->setObjectForKey(num(fromModifiers), str("fromModifiers"));
    result->setObjectForKey(num(fromKeysym), str("fromXKeysym"));
    result->setObjectForKey(num(toModifiers), str("toModifiers"));
    result->setObjectForKey(num(toKeysym), str("toXKeysym"));
    result->setObjectForKey(num(enabled), str("isEnabled"));
    return result;
}

// A null part leaves its key out. The parts are plain YObject pointers so that the damaged-data
// cases can put a wrong type under a right key.
YSmartPtr<YMutableDictionary> storedProfile(YObject* shortcuts, YObject* modifiers, YObject* params)
{
    YSmartPtr<YMutableDictionary> profile = YMutableDictionary::dictionary();
    if (shortcuts) profile->setObjectForKey(shortcuts, str("shortcuts"));
    if (modifiers) profile->setObjectForKey(modifiers, str("modifiers"));
    if (params) profile->setObjectForKey(params, str("params"));
    return profile;
}

// The factory call takes the object first and the key second, here and in the modifier
// dictionaries below.
YSmartPtr<YMutableDictionary> modeParams(int32_t mode)
{
    return YMutableDictionary::dictionaryWithObjectForKey(YNumber::numberWithInt(mode), str("mode"));
}

// All five standard profiles as an earlier run stored them, plus the given extra ones.
YSmartPtr<YMutableDictionary> storedStandardProfiles()
{
    // Mode 1 is the default of none of the five profiles (macSS has 2, the others 0), so a test
    // that reads 1 knows the value came from the store.
    YSmartPtr<YMutableDictionary> all = YMutableDictionary::dictionary();
    for (const char* name : {"macVESK", "macSS", "winVESK", "winRDP", "other"})
        all->setObjectForKey(storedProfile(YArray::array(), YDictionary::dictionary(), modeParams(1)), str(name));
    return all;
}

// Gives a mapping as from-mask/from-keysym->to-mask/to-keysym in hex, with " off" added when
// disabled: entry(1, 2, 3, 4, 1) loads as "01/0002->03/0004". A null mapping becomes the word
// "null", so a failed comparison prints it instead of crashing.
std::string mappingText(const HVShortcutMapping* m)
{
    if (!m) return "null";
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%02x/%04x->%02x/%04x%s", m->fromModifiers, m->fromXKeysym, m->toModifiers,
             m->toXKeysym, m->isEnabled ? "" : " off");
    return buffer;
}

// Keeps the list's order, so comparing the result also checks the order of the shortcuts, which
// decides which of two equal from-sides wins.
std::vector<std::string> mappingTexts(const YArray* list)
{
    std::vector<std::string> texts;
    for (uint64_t i = 0; i < list->count(); ++i)
        texts.push_back(mappingText(YCastPtr<HVShortcutMapping>(list->objectAtIndex(i))));
    return texts;
}

// The same two mappings that kDefaultsInFile spells in decimal: mask 10 is 0a, mask 8 is 08,
// keysym 65289 is ff09 and 32 is 0020. A change to the macVESK default has to be made in both
// places.
const std::vector<std::string> kMacShortcuts = {"0a/ff09->08/ff09", "0a/0020->08/0020"};

// Picks the messages of one tag in the order they were logged, so lines from other components do
// not disturb an exact comparison.
std::vector<std::string> messages(const halvane::test::LogCapture& log, const std::string& tag)
{
    std::vector<std::string> lines;
    for (const halvane::test::LogRecord& record : log.records())
        if (record.tag == tag) lines.push_back(record.message);
    return lines;
}

// The defaults as plistlib reads them from the settings file.
const char* const kDefaultsInFile =
    "{'keyMappings': {"
    "'macVESK': {'shortcuts': [{'fromModifiers': 10, 'fromXKeysym': 65289, 'toModifiers': 8, 'toXKeysym': 65289,"
    " 'isEnabled': 1}, {'fromModifiers': 10, 'fromXKeysym': 32, 'toModifiers': 8, 'toXKeysym': 32, 'isEnabled': 1}],"
    " 'modifiers': {'modifier_cmd_right': 'modifier_null', 'modifier_alt_right': 'modifier_null',"
    " 'modifier_ctrl_right': 'modifier_null'}, 'params': {'mode': 0}},"
    "'macSS': {'shortcuts': [], 'modifiers': {}, 'params': {'mode': 2}},"
    "'winVESK': {'shortcuts': WIN, 'modifiers': WINMOD, 'params': {'mode': 0}},"
    "'winRDP': {'shortcuts': WIN, 'modifiers': WINMOD, 'params': {'mode': 0}},"
    "'other': {'shortcuts': [], 'modifiers': {}, 'params': {'mode': 0}}}}";

// Fills the WIN and WINMOD placeholders, which stand for the parts that winVESK and winRDP share.
std::string defaultsInFile()
{
    const std::string win = "[]";
    const std::string winModifiers = "{'modifier_cmd': 'modifier_win', 'modifier_cmd_right': 'modifier_null',"
                                     " 'modifier_alt_right': 'modifier_null', 'modifier_ctrl_right': 'modifier_null'}";
    std::string text = kDefaultsInFile;
    // WINMOD has to be replaced before WIN, because WIN is its prefix: the other order would turn
    // WINMOD into "[]MOD". The search starts from the beginning after each replacement and still
    // ends, since neither replacement contains an upper-case placeholder.
    for (auto [from, to] : {std::pair<std::string, std::string>{"WINMOD", winModifiers}, {"WIN", win}})
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return text;
}

TEST(HVKeyMapper, AFirstStartStoresTheFiveDefaultProfilesOnceInTheirOrder)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture log;
    YSmartPtr<CountingSettings> settings = openSettings();
    // Made before the mapper, because the constructor itself saves and posts when standard
    // profiles are missing.
    YSmartPtr<ChangeCounter> changes = YMake<ChangeCounter>();
    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(settings.get());
    const std::vector<std::string> expected = {
        "setting default Mac (VESK) profile.", "setting default Mac (SS) profile.",
        "setting default Win (VESK) profile.", "setting default Win (RDP) profile.",
        "setting default Other profile.",      "saving profiles."};
    EXPECT_EQ(messages(log, "KeyMapper"), expected);
    // Five defaults were added but there is one synchronisation and one post: the constructor
    // saves once after filling all the gaps, not once per profile.
    EXPECT_EQ(settings->synchronizations, 1);
    EXPECT_EQ(changes->count, 1);
    EXPECT_EQ(plistlibCompare(halvane::test::testHome(), settingsFile(), defaultsInFile()), "equal\n");

    // A second start finds all five and writes nothing.
    YSmartPtr<CountingSettings> again = openSettings();
    // The new store object has its own count, so the 0 below speaks for this second construction
    // alone.
    YSmartPtr<HVKeyMapper> second = YMake<HVKeyMapper>(again.get());
    EXPECT_EQ(again->synchronizations, 0);
    EXPECT_EQ(mappingTexts(second->shortcuts(str("macVESK"))), kMacShortcuts);
}

TEST(HVKeyMapper, AnotherProfileIsKeptAndWrittenBackWithTheRest)
{
    YSmartPtr<CountingSettings> settings = openSettings();
    YSmartPtr<YMutableDictionary> stored = storedStandardProfiles();
    YSmartPtr<YMutableDictionary> customModifiers =
        YMutableDictionary::dictionaryWithObjectForKey(str("modifier_ctrl"), str("modifier_cmd"));
    // A sixth profile under a name that is not standard. Its shortcut and its modifier pair differ
    // from the defaults, so a profile replaced by a default would show.
    stored->setObjectForKey(storedProfile(YArray::arrayWithObject(entry(1, 0x61, 2, 0x62, 1)), customModifiers,
                                          modeParams(1)),
                            str("linuxVESK"));
    settings->setObjectForKey(stored, str("keyMappings"));
    settings->synchronize();

    // A second store is opened because the preparation above already synchronised the first one
    // and its count is no longer 0.
    YSmartPtr<CountingSettings> start = openSettings();
    YSmartPtr<ChangeCounter> changes = YMake<ChangeCounter>();
    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(start.get());
    EXPECT_EQ(start->synchronizations, 0);
    EXPECT_EQ(changes->count, 0);
    EXPECT_EQ(mapper->mode(str("macVESK")), 1);
    mapper->saveProfiles();
    EXPECT_EQ(changes->count, 1);
    YSmartPtr<YDictionary> written = YCast<YDictionary>(openSettings()->objectForKey(str("keyMappings")));
    ASSERT_TRUE(written);
    // Five standard profiles and linuxVESK. A save replaces the whole stored value, so a profile
    // the mapper had not kept in memory would be gone from the file here.
    EXPECT_EQ(written->count(), 6);
    // The shortcuts were turned into HVShortcutMapping objects on loading and back into
    // dictionaries on saving, so equality covers both conversions.
    EXPECT_TRUE(YObject::equalObjects(written->objectForKey(str("linuxVESK")),
                                      stored->objectForKey(str("linuxVESK"))));
}

TEST(HVKeyMapper, StoredEntriesAreReadAsTheyMustBe)
{
    YSmartPtr<CountingSettings> settings = openSettings();
    YSmartPtr<YMutableDictionary> stored = storedStandardProfiles();
    YSmartPtr<YMutableDictionary> noEnabled = entry(2, 0x62, 4, 0x62, 1);
    noEnabled->removeObjectForKey(str("isEnabled"));
    stored->setObjectForKey(storedProfile(YArray::arrayWithObjects({entry(0x0A, 0x1FF09, 0x08, 0xFF09, 2).get(),
                                                                    noEnabled.get(),
                                                                    entry(0x0A, 0x20, 0x08, 0x20, 0).get()}),
                                          YDictionary::dictionary(), modeParams(0)),
                            str("macVESK"));
    // The params dictionary is present but empty, which makes the mapper take the mode from the
    // macSS default, 2.
    stored->setObjectForKey(storedProfile(YArray::array(), YDictionary::dictionary(), YDictionary::dictionary()),
                            str("macSS"));
    settings->setObjectForKey(stored, str("keyMappings"));
    settings->synchronize();

    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(openSettings().get());
    // A missing mode comes from the default profile and stays in the live parameters.
    EXPECT_EQ(mapper->mode(str("macSS")), 2);
    EXPECT_EQ(mapper->params(str("macSS"))->intForKey(str("mode")), 2);
    // A stored mode is not overridden: it stays 1 although the default for this profile is 0.
    EXPECT_EQ(mapper->mode(str("other")), 1);
    // Bit 16 is cut, isEnabled 2 is enabled, the entry without isEnabled is dropped.
    EXPECT_EQ(mappingTexts(mapper->shortcuts(str("macVESK"))),
              (std::vector<std::string>{"0a/ff09->08/ff09", "0a/0020->08/0020 off"}));

    mapper->saveProfiles();
    YSmartPtr<YDictionary> written = YCast<YDictionary>(openSettings()->objectForKey(str("keyMappings")));
    ASSERT_TRUE(written);
    YSmartPtr<YDictionary> macVESK = written->objectForKeyAs<YDictionary>(str("macVESK"));
    ASSERT_TRUE(macVESK);
    YSmartPtr<YArray> shortcuts = macVESK->objectForKeyAs<YArray>(str("shortcuts"));
    ASSERT_TRUE(shortcuts);
    // The entry dropped on loading is also missing from the file after the save, so of the three
    // stored entries two remain.
    ASSERT_EQ(shortcuts->count(), 2u);
    // The written entry holds the values as loaded, not as first stored: 0x1FF09 has become 0xFF09
    // and isEnabled 2 has become 1.
    EXPECT_TRUE(YObject::equalObjects(shortcuts->objectAtIndex(0), entry(0x0A, 0xFF09, 0x08, 0xFF09, 1)));
    YSmartPtr<YDictionary> macSSParams =
        written->objectForKeyAs<YDictionary>(str("macSS"))->objectForKeyAs<YDictionary>(str("params"));
    // The file had no mode for macSS. It has one now because reading the mode put it into the live
    // parameters, which the save then wrote.
    EXPECT_EQ(macSSParams->intForKey(str("mode")), 2);
}

// For tests that begin with the default profiles, so the store must hold no "keyMappings" when
// SetUp runs. Constructing the mapper writes the defaults, and mappers made later in a test
// therefore find all five and save nothing.
class HVKeyMapperDefaultsTest : public testing::Test {
protected:
    // The temporary store pointer ends with this statement; the mapper's own smart pointer keeps
    // the store alive for later saves.
    void SetUp() override { mapper = YMake<HVKeyMapper>(openSettings().get()); }
    YSmartPtr<HVKeyMapper> mapper;
};

TEST_F(HVKeyMapperDefaultsTest, LookupFindsTheFirstEnabledMappingOfTheWholeMask)
{
    YSmartPtr<YString> mac = str("macVESK");
    YSmartPtr<HVShortcutMapping> first = mapper->findShortcutMapping(mac, 0x0A, 0xFF09);
    // Pointer equality: the lookup returns the live object from the list, which is why clearing
    // first->isEnabled below changes the next lookup.
    EXPECT_EQ(first.get(), mapper->shortcuts(mac)->objectAtIndex(0));
    // 0x0B holds both bits of 0x0A and one more, and still finds nothing: the mask has to be
    // equal, not merely contain the mapping's bits.
    EXPECT_EQ(mapper->findShortcutMapping(mac, 0x0B, 0xFF09), nullptr);
    EXPECT_EQ(mapper->findShortcutMapping(str("nowhere"), 0x0A, 0xFF09), nullptr);
    EXPECT_EQ(mapper->findShortcutMapping(nullptr, 0x0A, 0xFF09), nullptr);

    // Two equal from-sides: the earlier wins; disabled mappings never do.
    YSmartPtr<HVShortcutMapping> later = YMake<HVShortcutMapping>(0x0A, 0xFF09, 0x04, 0xFF09, true);
    mapper->shortcuts(mac)->addObject(later);
    EXPECT_EQ(mapper->findShortcutMapping(mac, 0x0A, 0xFF09), first);
    first->isEnabled = false;
    EXPECT_EQ(mapper->findShortcutMapping(mac, 0x0A, 0xFF09), later);
    later->isEnabled = false;
    EXPECT_EQ(mapper->findShortcutMapping(mac, 0x0A, 0xFF09), nullptr);
}

TEST_F(HVKeyMapperDefaultsTest, SetModePostsTwiceAndSavingOnce)
{
    YSmartPtr<ChangeCounter> changes = YMake<ChangeCounter>();
    mapper->setMode(str("winRDP"), 1);
    // One post comes from the save inside setMode and one from setMode itself; the plain
    // saveProfiles below adds a single one, making 3.
    EXPECT_EQ(changes->count, 2);
    YSmartPtr<HVKeyMapper> reread = YMake<HVKeyMapper>(openSettings().get());
    EXPECT_EQ(reread->mode(str("winRDP")), 1);
    mapper->saveProfiles();
    EXPECT_EQ(changes->count, 3);
}

TEST_F(HVKeyMapperDefaultsTest, ResetRestoresTheDefaultAndAlwaysSaves)
{
    YSmartPtr<YString> win = str("macVESK");
    mapper->shortcuts(win)->removeAllObjects();
    mapper->modifiers(win)->removeAllObjects();
    // setMode saves all profiles, so the emptied shortcuts and modifiers reach the file too. The
    // reread mapper below can then show the defaults only if resetProfile wrote them.
    mapper->setMode(win, 2);
    mapper->resetProfile(win);
    EXPECT_EQ(mappingTexts(mapper->shortcuts(win)), kMacShortcuts);
    EXPECT_TRUE(YObject::equalObjects(mapper->modifiers(win), HVKeyMapper::defaultModifiers(win)));
    // The comparison above would also hold for two empty dictionaries; the count rules that out
    // and shows that emptying the live modifiers left the default untouched.
    EXPECT_EQ(mapper->modifiers(win)->count(), 3);
    EXPECT_EQ(mapper->mode(win), 0);
    YSmartPtr<HVKeyMapper> reread = YMake<HVKeyMapper>(openSettings().get());
    EXPECT_EQ(mappingTexts(reread->shortcuts(win)), kMacShortcuts);

    YSmartPtr<CountingSettings> counted = openSettings();
    YSmartPtr<HVKeyMapper> fresh = YMake<HVKeyMapper>(counted.get());
    fresh->resetProfile(win);
    fresh->resetProfile(str("custom"));
    // One synchronisation for each reset, including the one for "custom", which has no default to
    // go back to. Construction adds none, as the five profiles are already stored.
    EXPECT_EQ(counted->synchronizations, 2);
}

// On Linux the user's Ctrl is Ctrl: the Windows profiles turn no Super+letter into Ctrl+letter
// (a Mac's Cmd habit), and Super stays the remote Windows key.
TEST_F(HVKeyMapperDefaultsTest, TheWindowsProfilesMapNoSuperShortcutToCtrl)
{
    for (const char* name : {"winVESK", "winRDP"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mappingTexts(mapper->shortcuts(str(name))), std::vector<std::string>{});
        // The mask 0x08 is the Cmd bit and 0x0061 is the keysym of the letter a, so this asks for
        // Cmd+A.
        EXPECT_FALSE(mapper->findShortcutMapping(str(name), 0x08, 0x0061));
        EXPECT_EQ(utf8(mapper->modifiers(str(name))->objectForKeyAs<YString>(str("modifier_cmd"))), "modifier_win");
    }
}

TEST_F(HVKeyMapperDefaultsTest, NamesWithoutAProfile)
{
    halvane::test::LogCapture log;
    YSmartPtr<YString> none = str("nowhere");
    EXPECT_EQ(mapper->shortcuts(none)->count(), 0u);
    mapper->shortcuts(none)->addObject(YMake<HVShortcutMapping>(1, 2, 3, 4, true));
    EXPECT_EQ(mapper->shortcuts(none)->count(), 0u); // a new array each time
    EXPECT_EQ(mapper->modifiers(nullptr)->count(), 0);
    EXPECT_EQ(mapper->params(none)->count(), 0);
    EXPECT_EQ(mapper->mode(none), 0);
    // Even with save set to true, setting a part does not create a profile for an unknown name.
    mapper->setShortcuts(none, YMutableArray::array(), true);
    EXPECT_EQ(mapper->profiles()->objectForKey(none), nullptr);
    EXPECT_EQ(HVKeyMapper::defaultProfile(none)->count(), 0);
    EXPECT_EQ(HVKeyMapper::defaultProfile(nullptr)->count(), 0);
    // Both warnings come from asking for defaults by an unsupported name; a null name is printed
    // as "(null)".
    EXPECT_TRUE(log.contains("KeyMapper", kYLogLevelWarn, "unsupported profile [nowhere]."));
    EXPECT_TRUE(log.contains("KeyMapper", kYLogLevelWarn, "unsupported profile [(null)]."));
    // An empty list alone does not mean an unknown name: macSS is standard and has no default
    // shortcuts, but its default mode is 2.
    EXPECT_EQ(HVKeyMapper::defaultShortcuts(str("macSS"))->count(), 0u);
    EXPECT_EQ(HVKeyMapper::defaultParams(str("macSS"))->intForKey(str("mode")), 2);
}

TEST(HVShortcutMapping, DescriptionNamesTheModifiersInTextOrderAndTheKeys)
{
    YSmartPtr<HVShortcutMapping> mapping = YMake<HVShortcutMapping>(0x0A, 0xFF09, 0x08, 0xFF09, true);
    EXPECT_EQ(utf8(mapping->description()),
              "<HVShortcutKeyMapping: [Alt Cmd ] + [ff09] {Tab} -> [Cmd ]+ [ff09] {Tab}>");
    // The words follow a fixed order, not the bit values: Alt is bit 0x02, as 0x0A gives Alt and
    // Cmd while 0x08 gives Cmd, yet it comes third.
    EXPECT_EQ(utf8(HVShortcutMapping::modifierWords(0x1F)), "Shift Ctrl Alt Cmd Win ");
    YSmartPtr<HVShortcutMapping> copy = YCast<HVShortcutMapping>(mapping->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, mapping);
    EXPECT_EQ(mappingText(copy), mappingText(mapping));
}

TEST(HVKeyMapper, DamagedStoredDataNeverStopsLoading)
{
    struct Case {
        const char* what;
        // A function rather than a finished object, so each case builds its data only when its
        // turn comes.
        std::function<YSmartPtr<YObject>()> stored;
    };
    // The checks after the loop read what the last case left in the file, so "entries of other
    // types" has to stay at the end.
    const Case cases[] = {
        {"a string", [] { return YSmartPtr<YObject>(str("profiles")); }},
        {"profiles of other types", [] {
             YSmartPtr<YMutableDictionary> all = storedStandardProfiles();
             all->setObjectForKey(str("text"), str("macVESK"));
             all->setObjectForKey(num(5), str("custom"));
             return YSmartPtr<YObject>(all);
         }},
        {"parts of other types", [] {
             YSmartPtr<YMutableDictionary> all = storedStandardProfiles();
             // Each part has a wrong container or type: a dictionary for the shortcuts, an array
             // for the modifiers and a string for the params.
             all->setObjectForKey(storedProfile(YDictionary::dictionary(), YArray::array(), str("mode")),
                                  str("winRDP"));
             return YSmartPtr<YObject>(all);
         }},
        {"entries of other types", [] {
             YSmartPtr<YMutableDictionary> all = storedStandardProfiles();
             YSmartPtr<YMutableDictionary> strings = entry(1, 2, 3, 4, 1);
             // A keysym given as text is not parsed, even when it spells a number; the whole entry
             // is dropped.
             strings->setObjectForKey(str("65289"), str("fromXKeysym"));
             YSmartPtr<YMutableDictionary> numberNames =
                 YMutableDictionary::dictionaryWithObjectForKey(num(7), str("modifier_cmd"));
             YSmartPtr<YMutableDictionary> stringMode =
                 YMutableDictionary::dictionaryWithObjectForKey(str("two"), str("mode"));
             all->setObjectForKey(storedProfile(YArray::arrayWithObjects({strings.get(), str("x").get(), num(3).get(),
                                                                          entry(1, 2, 3, 4, 1).get()}),
                                                numberNames, stringMode),
                                  str("other"));
             return YSmartPtr<YObject>(all);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        halvane::test::LogCapture log;
        YSmartPtr<CountingSettings> settings = openSettings();
        settings->setObjectForKey(c.stored(), str("keyMappings"));
        settings->synchronize();
        YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(openSettings().get());
        // Whatever the damage, each standard name must have a profile after loading, since
        // sessions look them up by name.
        for (const char* name : {"macVESK", "macSS", "winVESK", "winRDP", "other"})
            EXPECT_TRUE(mapper->profiles()->objectForKey(str(name))) << name;
        bool warned = false;
        for (const halvane::test::LogRecord& record : log.records())
            warned |= record.tag == "KeyMapper" && record.level == kYLogLevelWarn;
        EXPECT_TRUE(warned);
        mapper->saveProfiles();
        // The save must leave a dictionary under the key even where a plain string was stored
        // before.
        EXPECT_TRUE(YCastPtr<YDictionary>(openSettings()->objectForKey(str("keyMappings"))));
    }
    // What survives of the last case: the one complete entry, the foreign modifier kept as stored,
    // and a mode that is no number reads as 0.
    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(openSettings().get());
    EXPECT_EQ(mappingTexts(mapper->shortcuts(str("other"))), std::vector<std::string>{"01/0002->03/0004"});
    EXPECT_TRUE(YObject::equalObjects(mapper->modifiers(str("other"))->objectForKey(str("modifier_cmd")), num(7)));
    EXPECT_EQ(mapper->mode(str("other")), 0);
}

TEST(HVKeyMapper, TheSharedMapperComesFromTheFactory)
{
    YSmartPtr<HVKeyMapper> shared = HVKeyMapper::sharedMapper();
    ASSERT_TRUE(shared);
    // Pointer equality: a second call must return the same object, or callers would change
    // separate sets of profiles.
    EXPECT_EQ(shared, HVKeyMapper::sharedMapper());
    EXPECT_STREQ(shared->className(), "HVKeyMapper");
}

} // namespace
