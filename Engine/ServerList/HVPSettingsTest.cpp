// HVP entries: defaults, what goes to the shared and device files and to the keychain item (the
// item checked with Python's plistlib), URL parameters, displays and their modes, form items and
// the port check.

#include "Engine/ServerList/HVPSettings.h"

#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace server_list_test;

// Goes through the factory by type name instead of constructing HVPSettings directly, so every
// test here also depends on that type choosing this class. The cast gives null for another class;
// NewEntryReadsTheDefaults asserts against that, and the other tests use the result unchecked.
YSmartPtr<HVPSettings> newEntry()
{
    YSmartPtr<RFBServerSettings> made =
        RFBServerSettings::settingsWithType(str("connectionTypeHVP"), str("Studio"), str("studio.test"));
    return YCast<HVPSettings>(made.get());
}

// An absent value becomes "<null>", so the expected column of a case table can ask for absence as
// plain text.
std::string describe(const YObject* value)
{
    return value ? utf8(value->description()) : "<null>";
}

// Field and error code must both match, so an error on another field neither satisfies nor breaks
// a port check. Elements are dereferenced without a null test: the array may hold only
// HVSettingsModelValidateError objects.
bool hasError(YArray* errors, const char* key, const char* errorKey)
{
    for (uint64_t i = 0; i < errors->count(); ++i) {
        auto* error = YCastPtr<HVSettingsModelValidateError>(errors->objectAtIndex(i));
        if (utf8(error->key) == key && utf8(error->errorKey) == errorKey) return true;
    }
    return false;
}

// The id is stored as an unsigned number because HVPSettings::kAllDisplays is 4294967295, which
// does not fit a signed 32-bit int.
YSmartPtr<YDictionary> display(uint32_t id, int width, int height)
{
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    entry->setObjectForKey(YNumber::numberWithUnsignedInt(id), str("displayId"));
    entry->setObjectForKey(YNumber::numberWithInt(width), str("width"));
    entry->setObjectForKey(YNumber::numberWithInt(height), str("height"));
    return entry;
}

TEST(HVPSettings, NewEntryReadsTheDefaults)
{
    YSmartPtr<HVPSettings> entry = newEntry();
    // Fatal on failure, because everything below dereferences the entry.
    ASSERT_TRUE(entry) << "the HVP kind is registered and chosen for its type";
    EXPECT_FALSE(entry->acceptsConnectionType(nullptr));
    EXPECT_FALSE(entry->acceptsConnectionType(str("connectionTypeVNC")));
    EXPECT_EQ(entry->intForKey(str("hvp.authType")), -1);
    EXPECT_EQ(entry->port(), 5850);
    const std::vector<std::pair<const char*, bool>> switches = {
        {"hvp.enableH264", true},        {"hvp.enableHEVC", true},        {"hvp.disableH264HWDec", false},
        {"hvp.disableH264HWEnc", false}, {"hvp.disableHEVCHWDec", false}, {"hvp.disableHEVCHWEnc", false},
        {"hvp.enableScaling", true},     {"hvp.enableSound", true},       {"hvp.enablePrinting", false},
        {"hvp.needStoreAuth", true},
    };
    for (const auto& [key, on] : switches) {
        // Presence is asserted before the value, so a row expecting false proves a stored default
        // and not merely a missing key.
        ASSERT_TRUE(entry->numberForKey(str(key))) << key;
        EXPECT_EQ(entry->boolForKey(str(key)), on) << key;
    }
    EXPECT_EQ(utf8(entry->stringForKey(str("hvp.keyboardMode"))), "hvp.keyboardModeUnicode");
    EXPECT_EQ(utf8(entry->stringForKey(str("hvp.qualityLevel"))), "hvp.qualityLevel.balanced");
    EXPECT_EQ(entry->numberForKey(str("hvp.activeDisplayID"))->unsignedLongLongValue(), 4294967295u);
    // The cast to 32 bits lets the comparison hold whether the getter yields the id as -1 or as
    // 4294967295.
    EXPECT_EQ(static_cast<uint32_t>(entry->activeDisplayID()), HVPSettings::kAllDisplays);
    EXPECT_TRUE(entry->needStoreAuth());
    EXPECT_EQ(utf8(entry->protocolName()), "VESK");
    EXPECT_FALSE(entry->valueForKey(str("hvp.username")));
    // The port has no entry among the defaults although port() answered 5850 above, so code that
    // needs the effective port must ask port() and not look for a default value.
    EXPECT_FALSE(entry->defaultValueForKey(str("hvp.port")));
}

TEST(HVPSettings, OnlyStorableAuthTypesReachTheSharedFile)
{
    // The refused types 2, 3 and 8 are the ones that the URL values askObserve, askControl and
    // askFT select in URLParameters below.
    const std::vector<std::pair<int, bool>> cases = {{-1, true}, {0, true},  {5, true}, {6, true},
                                                     {2, false}, {3, false}, {8, false}};
    for (const auto& [type, storable] : cases) {
        YSmartPtr<HVPSettings> entry = newEntry();
        entry->setInt(type, str("hvp.authType"));
        // The port is set in each round to show that a refused type drops only its own key: the
        // shared dictionary still carries 5901.
        entry->setPort(5901);
        YSmartPtr<YDictionary> shared = entry->sharedKeysDictionary();
        EXPECT_EQ(shared->objectForKey(str("hvp.authType")) != nullptr, storable) << type;
        EXPECT_EQ(shared->intForKey(str("hvp.port")), 5901) << type;
        // Nothing sets hvp.needStoreAuth in this loop, so the answer has to follow from the type:
        // true for 5, false for 8.
        EXPECT_EQ(entry->needStoreAuth(), storable) << type;
        EXPECT_EQ(HVPSettings::isStorableAuthType(type), storable) << type;
    }
    YSmartPtr<HVPSettings> entry = newEntry();
    // One entry holds both kinds of key: the keyboard mode must land in the shared dictionary, the
    // sound switch and the active display in the device one.
    entry->setValueForKey(str("hvp.keyboardModeKeysyms"), str("hvp.keyboardMode"));
    entry->setBool(false, str("hvp.enableSound"));
    entry->setActiveDisplayID(7);
    EXPECT_TRUE(entry->sharedKeysDictionary()->objectForKey(str("hvp.keyboardMode")));
    YSmartPtr<YDictionary> device = entry->deviceKeysDictionary();
    EXPECT_TRUE(device->objectForKey(str("hvp.enableSound")));
    EXPECT_EQ(device->intForKey(str("hvp.activeDisplayID")), 7);
    EXPECT_FALSE(entry->sharedKeysDictionary()->objectForKey(str("hvp.enableSound")));
    // The session keys are in neither file.
    entry->setDisplayList(YArray::arrayWithObject(display(HVPSettings::kAllDisplays, 10, 10)));
    // Index 0 is written under the key "hvp.display0ModeID", which the loop below looks for.
    entry->setDisplayModeID(0, 3);
    entry->setNeedStoreAuth(false);
    for (const char* key : {"hvp.display.list", "hvp.display0ModeID", "hvp.needStoreAuth"}) {
        EXPECT_FALSE(entry->sharedKeysDictionary()->objectForKey(str(key))) << key;
        EXPECT_FALSE(entry->deviceKeysDictionary()->objectForKey(str(key))) << key;
    }
}

TEST(HVPSettings, CredentialsInTheKeychainItem)
{
    HALVANE_REQUIRE_TOOL("python3");
    // One keychain object serves both the saving entry and the one loaded later, so the second
    // reads exactly what the first wrote.
    auto keychain = YMake<RecordingKeychain>();
    YSmartPtr<HVPSettings> entry = newEntry();
    entry->setCredentialStore(keychain);
    // Type 6 is storable; a one-session type such as 3 would have its credentials dropped by the
    // save preparation instead.
    entry->setInt(6, str("hvp.authType"));
    entry->setValueForKey(str("alice"), str("hvp.username"));
    entry->setValueForKey(str("sesame"), str("hvp.password"));
    ASSERT_EQ(entry->saveCredentials(), kYResultOK);
    YSmartPtr<YMutableDictionary> item = keychain->item(kYKeychainService, entry->serverUid());
    ASSERT_TRUE(item);
    EXPECT_EQ(utf8(item->stringForKey(str(kYKeychainAccount))), "alice");
    // A foreign parser reads the payload, so a mistake shared by our own plist writer and reader
    // cannot hide. The printed length 2 shows that nothing besides the user name and password is
    // stored.
    EXPECT_EQ(halvane::test::trimmed(
                  halvane::test::runPython("import plistlib, sys\n"
                                           "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                                           "print(d[\"hvpUsername\"], d[\"hvpPassword\"], len(d))\n",
                                           bytesOf(item->dataForKey(str(kYKeychainData))))),
              "alice sesame 2");

    // A stored entry reads its secrets on first use.
    YSmartPtr<RFBServerSettings> loaded = RFBServerSettings::settingsWithDictionary(
        entry->sharedKeysDictionary(), entry->deviceKeysDictionary(), false);
    // The store is attached after the entry is built and before the first credential is asked for,
    // so the name and password below can only come from the keychain.
    loaded->setCredentialStore(keychain);
    EXPECT_EQ(utf8(loaded->accountName()), "alice");
    EXPECT_EQ(utf8(loaded->stringForKey(str("hvp.password"))), "sesame");
    // Filling in secrets from the keychain is not an edit. The flag is raised only when the
    // credentials really differ, as when preparation drops them in the next test.
    EXPECT_FALSE(loaded->credentialsChanged());
    EXPECT_TRUE(loaded->isEqual(entry));
}

TEST(HVPSettings, NotStoringAPasswordKeepsHowTheComputerIsSignedInTo)
{
    for (int type : {5, 6}) {
        YSmartPtr<HVPSettings> entry = newEntry();
        entry->setInt(type, str("hvp.authType"));
        entry->setValueForKey(str("alice"), str("hvp.username"));
        entry->setValueForKey(str("sesame"), str("hvp.password"));
        // Types 5 and 6 give true by themselves, so this explicit false has to override the answer
        // derived from the type.
        entry->setNeedStoreAuth(false);
        entry->prepareCredentialsForSave();
        EXPECT_EQ(entry->intForKey(str("hvp.authType")), type);
        EXPECT_EQ(utf8(entry->stringForKey(str("hvp.username"))), "alice");
        // Only the password goes. The type and user name checked above survive, so the user need
        // not enter them again.
        EXPECT_FALSE(entry->valueForKey(str("hvp.password")));
        YSmartPtr<YMutableDictionary> exported = YMutableDictionary::dictionary();
        entry->exportAllCredentials(exported);
        // The export stays empty even though the user name is still on the entry: with storing
        // off, nothing is handed out.
        EXPECT_EQ(exported->count(), 0);
    }
    // A one-session type goes with its credentials, so the next load asks again.
    YSmartPtr<HVPSettings> entry = newEntry();
    // Type 3 is not storable, so needStoreAuth() is already false here without being set.
    entry->setInt(3, str("hvp.authType"));
    entry->setValueForKey(str("alice"), str("hvp.username"));
    entry->prepareCredentialsForSave();
    // The raw dictionary is checked because intForKey alone could not tell a removed key from a
    // stored -1; the next line then shows the default taking over.
    EXPECT_FALSE(entry->dictionary()->objectForKey(str("hvp.authType")));
    EXPECT_EQ(entry->intForKey(str("hvp.authType")), -1);
    EXPECT_FALSE(entry->valueForKey(str("hvp.username")));
    EXPECT_TRUE(entry->credentialsChanged());

    // Stored credentials stay as they are.
    YSmartPtr<HVPSettings> kept = newEntry();
    // The type is still the default -1, which counts as storable, so preparation must leave the
    // password alone.
    kept->setValueForKey(str("sesame"), str("hvp.password"));
    kept->prepareCredentialsForSave();
    EXPECT_EQ(utf8(kept->stringForKey(str("hvp.password"))), "sesame");
}

TEST(HVPSettings, URLParameters)
{
    // Expected values are text, with numbers in decimal, so a single table covers strings, ints,
    // switches and absent values.
    struct Case {
        std::vector<std::pair<const char*, YSmartPtr<YObject>>> parameters;
        std::vector<std::pair<const char*, std::string>> expected;
    };
    // The rows fix an order of precedence. A user name gives type 6 and beats an access code; an
    // access code gives type 5 and beats auth, so accessCode=123 with auth=askFT yields 5 and
    // password "123", not 8. Likewise urlPort 6000 beats port 7000. Unknown words fall back: auth
    // "other" to -1, quality "best" to balanced, and scaling "abc" to off.
    const std::vector<Case> cases = {
        {{{"username", str("alice")}, {"password", str("pw")}, {"accessCode", str("123")}},
         {{"hvp.authType", "6"}, {"hvp.username", "alice"}, {"hvp.password", "pw"}}},
        {{{"username", str("alice")}}, {{"hvp.authType", "6"}, {"hvp.password", "<null>"}}},
        {{{"accessCode", str("123")}, {"auth", str("askFT")}},
         {{"hvp.authType", "5"}, {"hvp.password", "123"}}},
        {{{"auth", str("askObserve")}}, {{"hvp.authType", "2"}}},
        {{{"auth", str("askControl")}}, {{"hvp.authType", "3"}}},
        {{{"auth", str("askFT")}}, {{"hvp.authType", "8"}}},
        {{{"auth", str("other")}}, {{"hvp.authType", "-1"}}},
        {{{"quality", str("sharp")}}, {{"hvp.qualityLevel", "apple.qualityLevel.sharp"}}},
        {{{"quality", str("smooth")}}, {{"hvp.qualityLevel", "hvp.qualityLevel.smooth"}}},
        {{{"quality", str("best")}}, {{"hvp.qualityLevel", "hvp.qualityLevel.balanced"}}},
        {{{"scaling", str("1")}, {"sound", str("0")}},
         {{"hvp.enableScaling", "1"}, {"hvp.enableSound", "0"}}},
        {{{"scaling", str("abc")}}, {{"hvp.enableScaling", "0"}}},
        {{{"urlPort", YNumber::numberWithInt(6000)}, {"port", YNumber::numberWithInt(7000)}},
         {{"hvp.port", "6000"}}},
        {{{"port", YNumber::numberWithInt(7000)}}, {{"hvp.port", "7000"}}},
    };
    for (const Case& c : cases) {
        // A fresh entry for each row keeps values set by an earlier row from satisfying a later
        // one.
        YSmartPtr<HVPSettings> entry = newEntry();
        YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
        std::string shown;
        for (const auto& [key, value] : c.parameters) {
            parameters->setObjectForKey(value, str(key));
            shown += std::string(key) + "=" + describe(value) + " ";
        }
        entry->applyURLParameters(parameters);
        for (const auto& [key, value] : c.expected) {
            YSmartPtr<YObject> held = entry->valueForKey(str(key));
            YNumber* number = YCastPtr<YNumber>(held.get());
            // Switches print as 1 or 0 through the number branch; anything else, including a
            // missing value, goes through describe.
            std::string got = number ? std::to_string(number->longValue()) : describe(held);
            EXPECT_EQ(got, value) << shown << key;
        }
    }
    // The base's parameters follow.
    YSmartPtr<HVPSettings> entry = newEntry();
    entry->applyURLParameters(YDictionary::dictionaryWithObjectForKey(str("bob"), str("sshTunnelUsername")));
    EXPECT_EQ(utf8(entry->stringForKey(str("ssh.tunnelUsername"))), "bob");
}

TEST(HVPSettings, DisplaysAndTheirModes)
{
    YSmartPtr<HVPSettings> entry = newEntry();
    EXPECT_FALSE(entry->hasMultipleDisplays());
    EXPECT_FALSE(entry->displayTitles());
    // Without a display list the titles are null, but the form item still carries two empty
    // arrays, so a form can iterate over them without a null check.
    YSmartPtr<YDictionary> empty = entry->formItemForKey(str("hvp.activeDisplayID"));
    EXPECT_EQ(empty->arrayForKey(str("values"))->count(), 0u);
    EXPECT_EQ(empty->arrayForKey(str("friendlyValues"))->count(), 0u);

    YSmartPtr<YArray> one = YArray::arrayWithObject(display(HVPSettings::kAllDisplays, 1920, 1080));
    entry->setDisplayList(one);
    EXPECT_FALSE(entry->hasMultipleDisplays());
    // The combined entry counts: it and one real display already make two choices, whereas the
    // combined entry alone did not.
    entry->setDisplayList(YArray::arrayWithObjects(
        {display(HVPSettings::kAllDisplays, 1920, 1080).get(), display(69733378, 1920, 1080).get()}));
    EXPECT_TRUE(entry->hasMultipleDisplays());
    std::string combined =
        utf8(YString::stringWithFormat(YLocalizedString("Combined %dx%d", nullptr), 1920, 1080));
    std::string first =
        utf8(YString::stringWithFormat(YLocalizedString("Display %d: %dx%d", nullptr), 1, 1920, 1080));
    // Pins the literal text, since the expected titles are built with the same lookup and format
    // and could otherwise be wrong in the same way. Real displays are numbered from 1, which
    // matches their list index because the combined entry takes index 0.
    EXPECT_EQ(combined, "Combined 1920x1080");
    YSmartPtr<YArray> titles = entry->displayTitles();
    ASSERT_EQ(titles->count(), 2u);
    EXPECT_EQ(utf8(YCastPtr<YString>(titles->objectAtIndex(0))), combined);
    EXPECT_EQ(utf8(YCastPtr<YString>(titles->objectAtIndex(1))), first);
    YSmartPtr<YDictionary> item = entry->formItemForKey(str("hvp.activeDisplayID"));
    // The two arrays run in parallel: the title at index 1 belongs to the id 69733378 at index 1
    // of the values.
    EXPECT_TRUE(item->arrayForKey(str("friendlyValues"))->isEqual(titles));
    YSmartPtr<YArray> values = item->arrayForKey(str("values"));
    ASSERT_EQ(values->count(), 2u);
    EXPECT_EQ(YCastPtr<YNumber>(values->objectAtIndex(1))->unsignedLongLongValue(), 69733378u);

    // Id and index are two views of one selection. Setting the id 69733378 reads back as index 1,
    // and setting index 0 reads back as the combined id.
    entry->setActiveDisplayID(69733378);
    EXPECT_EQ(entry->activeDisplayIndex(), 1);
    entry->setActiveDisplayIndex(0);
    EXPECT_EQ(static_cast<uint32_t>(entry->activeDisplayID()), HVPSettings::kAllDisplays);

    // 0 and 9 are the ends of the accepted range. The mode ids lie above the signed 32-bit range,
    // for example 0xFFFFFFF9 (4294967289) for index 9, so a signed conversion on the way would
    // show.
    for (int64_t index : {0, 2, 9}) {
        entry->setDisplayModeID(index, 0xFFFFFFF0u + static_cast<uint32_t>(index));
        ASSERT_TRUE(entry->displayModeID(index)) << index;
        EXPECT_EQ(entry->displayModeID(index)->unsignedLongLongValue(), 0xFFFFFFF0u + index);
        YSmartPtr<YString> key = HVPSettings::displayModeIDKey(index);
        EXPECT_EQ(utf8(key), "hvp.display" + std::to_string(index) + "ModeID");
        // Building and parsing the key must be inverses: 2 gives "hvp.display2ModeID", which gives
        // 2 again.
        EXPECT_EQ(HVPSettings::displayIndexForModeIDKey(key), index);
    }
    // A copy is taken so that the comparison after the loop is against the earlier contents and
    // not the entry's own dictionary.
    YSmartPtr<YDictionary> before = YDictionary::dictionaryWithDictionary(entry->dictionary());
    // Both indexes lie just outside 0 to 9; they must yield no key and leave the entry unchanged.
    for (int64_t index : {-1, 10}) {
        entry->setDisplayModeID(index, 1);
        EXPECT_FALSE(entry->displayModeID(index));
        EXPECT_FALSE(HVPSettings::displayModeIDKey(index));
    }
    EXPECT_TRUE(entry->dictionary()->isEqual(before));
    // Only a single digit between the two fixed parts is an index, so two digits, no digit,
    // another key and empty text all give -1.
    for (const char* key : {"hvp.display10ModeID", "hvp.displayModeID", "hvp.port", ""})
        EXPECT_EQ(HVPSettings::displayIndexForModeIDKey(str(key)), -1) << key;
    EXPECT_EQ(HVPSettings::displayIndexForModeIDKey(nullptr), -1);
}

TEST(HVPSettings, FormItemsAndThePortCheck)
{
    YSmartPtr<HVPSettings> entry = newEntry();
    // The choices offered are exactly the storable types tested above; 2, 3 and 8 are reached
    // through URL parameters and must not appear in the form.
    YSmartPtr<YDictionary> auth = entry->formItemForKey(str("hvp.authType"));
    EXPECT_TRUE(auth->arrayForKey(str("values"))
                    ->isEqual(YArray::arrayWithObjects(
                        {YNumber::numberWithInt(-1).get(), YNumber::numberWithInt(0).get(),
                         YNumber::numberWithInt(5).get(), YNumber::numberWithInt(6).get()})));
    // Index 3 pairs this title with type 6, the last of the values.
    EXPECT_EQ(utf8(YCastPtr<YString>(auth->arrayForKey(str("friendlyValues"))->objectAtIndex(3))),
              utf8(YLocalizedString("System Logon", nullptr)));
    EXPECT_EQ(utf8(entry->formItemForKey(str("hvp.port"))->stringForKey(str("promptValue"))),
              "promptHVPPort");
    EXPECT_EQ(utf8(entry->formItemForKey(str("hvp.username"))->stringForKey(str("promptValue"))),
              "promptHVPUsername");
    YSmartPtr<YDictionary> quality = entry->formItemForKey(str("hvp.qualityLevel"));
    EXPECT_EQ(utf8(YCastPtr<YString>(quality->arrayForKey(str("values"))->objectAtIndex(2))),
              "apple.qualityLevel.sharp");
    // Unlike the authentication item, this one lists bare values without a parallel title array.
    EXPECT_FALSE(quality->objectForKey(str("friendlyValues")));
    EXPECT_TRUE(entry->formItemForKey(str("hvp.keyboardMode")));
    // The password has no form item, although the user name has one.
    EXPECT_FALSE(entry->formItemForKey(str("hvp.password")));
    // Keys that are not HVP's own must give the same item as a plain RFBServerSettings.
    EXPECT_TRUE(
        entry->formItemForKey(str("address"))->isEqual(RFBServerSettings().formItemForKey(str("address"))));

    // A new entry passes although its port was never set explicitly.
    EXPECT_TRUE(entry->validate()->count() == 0);
    // The values just outside the valid range 1 to 65535; its upper end is tried afterwards.
    for (int port : {0, 65536}) {
        entry->setPort(port);
        EXPECT_TRUE(hasError(entry->validate(), "hvp.port", "errorServerPort")) << port;
    }
    entry->setPort(65535);
    EXPECT_FALSE(hasError(entry->validate(), "hvp.port", "errorServerPort"));

    YSmartPtr<RFBServerSettings> cloud =
        RFBServerSettings::cloudSettingsWithType(str("connectionTypeHVP"), str("Cloud"), str("MACHINE-1"));
    ASSERT_TRUE(YCastPtr<HVPSettings>(cloud.get()));
    // Port 0 was an error for the entry with an address above, but a cloud entry is made from a
    // machine id, and its port is not checked.
    cloud->setPort(0);
    EXPECT_FALSE(hasError(cloud->validate(), "hvp.port", "errorServerPort"));
}

} // namespace
