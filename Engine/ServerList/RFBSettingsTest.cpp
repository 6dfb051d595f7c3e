/*
 * Checks what a VNC entry stores, reads back, exports and shows in its form. Most tests build an
 * entry with vnc(), change it through its setters or by writing straight into dictionary(), and
 * then compare stored(), the value the entry holds, with read(), the value a caller gets. The two
 * differ for defaults and for encodings. Direct writes stand for file contents and bypass the
 * setters' checks. Credentials go through one recording keychain per test, which storeItem() fills
 * and the entries made by vnc() share.
 */
#include "Engine/ServerList/RFBSettings.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/SettingsFormTestSupport.h"
#include "Engine/ServerList/SettingsModelTestSupport.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace server_list_test;
using settings_form_test::changes;
using settings_form_test::describeItem;
using settings_form_test::strings;
using settings_form_test::textOf;
using settings_model_test::errorKeys;
using settings_model_test::exported;
using settings_model_test::read;
using settings_model_test::stored;

namespace {

// GoogleTest builds a new fixture for each test, so every test begins with an empty keychain and a
// read count of its own.
class RFBSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { keychain = YMake<RecordingKeychain>(); }

    // A VNC entry as its files would give it back. Made without the class factory, where the
    // other tests' stand-in kind may rank first for VNC.
    YSmartPtr<RFBSettings> vnc(const YDictionary* keys = nullptr)
    {
        // The fixed keys and the test's keys go straight into the dictionary, so no setter reacts
        // to them: an Apple entry given 8 bits here still holds 8 afterwards. They are in place
        // before the base defaults are filled in.
        YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
        YMutableDictionary* dictionary = settings->dictionary();
        dictionary->setObjectForKey(str("connectionTypeVNC"), str("connectionType"));
        dictionary->setObjectForKey(str("uid-vnc"), str("serverUid"));
        dictionary->setObjectForKey(str("Office"), str("name"));
        dictionary->setObjectForKey(str("pc.local"), str("address"));
        if (keys) dictionary->addEntriesFromDictionary(keys);
        settings->fillBaseDefaults();
        // Attaching the store reads nothing from it; the test of stored credentials counts on zero
        // reads at this point.
        settings->setCredentialStore(keychain);
        return settings;
    }

    // Puts an item into the keychain as an earlier save would have left it, a binary property
    // list. The service has to be the entry's serverUid, "uid-vnc" for entries from vnc(). The
    // item's names differ from the entry's keys: "appleUsername" here is "apple.username" there.
    void storeItem(const char* service, const YDictionary* credentials)
    {
        keychain->store(kYKeychainService, str(service),
                        YPropertyListWriter::binaryDataWithObject(credentials));
    }

    // Shared by all entries a test makes, so several of them can load the same item, and the test
    // can look at what a save left behind.
    YSmartPtr<RecordingKeychain> keychain;
};

// Builds the list form of the preferred encodings, one [encoding, enabled] array per pair. The
// first element may be a name, as callers give it, or a number, as the entry stores it.
YSmartPtr<YArray> pairs(std::initializer_list<std::pair<YSmartPtr<YObject>, bool>> list)
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (const auto& [first, flag] : list)
        result->addObject(YArray::arrayWithObjects({first.get(), YNumber::numberWithBool(flag).get()}));
    return result;
}

// Returns the base type, as number() does, so that names and numbers can stand in one braced list
// without a cast.
YSmartPtr<YObject> name(const char* text)
{
    return str(text);
}

YSmartPtr<YObject> number(int32_t value)
{
    return YNumber::numberWithInt(value);
}

// Both kinds are registered under the one name RFBServerSettings, and the connection type decides
// which of them takes an entry.
TEST_F(RFBSettingsTest, BothKindsRegisterAndEachAcceptsOnlyItsType)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    YSmartPtr<RFBServerSettings> vncKind, rdpKind;
    int64_t count = factory->implementationCount(true, RFBServerSettings::kClassName);
    // Goes through all variants and picks by class, because the rank of a variant is not fixed and
    // other tests may have registered kinds of their own.
    for (int64_t variant = 0; variant < count; ++variant) {
        YSmartPtr<YObject> made = factory->createInstance(true, RFBServerSettings::kClassName, variant);
        if (YCastPtr<RFBSettings>(made.get())) vncKind = YCast<RFBServerSettings>(made.get());
        if (YCastPtr<RDPSettings>(made.get())) rdpKind = YCast<RFBServerSettings>(made.get());
    }
    // Asserted, not merely expected, since the lines below dereference both pointers.
    ASSERT_TRUE(vncKind);
    ASSERT_TRUE(rdpKind);
    for (const char* type :
         {"connectionTypeVNC", "connectionTypeRDP", "connectionTypeHVP", "connectiontypevnc", ""}) {
        // The name has to match exactly: the lower-case spelling and the empty string are refused
        // by both kinds, as null is further down.
        EXPECT_EQ(vncKind->acceptsConnectionType(str(type)), std::string(type) == "connectionTypeVNC")
            << type;
        EXPECT_EQ(rdpKind->acceptsConnectionType(str(type)), std::string(type) == "connectionTypeRDP")
            << type;
    }
    EXPECT_FALSE(vncKind->acceptsConnectionType(nullptr));
    EXPECT_FALSE(rdpKind->acceptsConnectionType(nullptr));

    // The base chain answers all five names, and each kind's name only its own.
    for (YClassName base : {RFBServerSettings::kClassName, HVCommonSettings::kClassName,
                            HVSettingsModel::kClassName, HVSettingsModelBuilder::kClassName}) {
        EXPECT_TRUE(vncKind->cast(base));
        EXPECT_TRUE(rdpKind->cast(base));
    }
    // The two kinds are siblings under the same base, so neither may be cast to the other.
    EXPECT_FALSE(vncKind->cast(RDPSettings::kClassName));
    EXPECT_FALSE(rdpKind->cast(RFBSettings::kClassName));
}

// A default exists only on the reading side. Were it stored, it would be written to the files and
// would look like the user's own choice.
TEST_F(RFBSettingsTest, NewEntryReadsTheDefaultsWithoutStoringThem)
{
    YSmartPtr<RFBSettings> settings = vnc();
    // "<null>" marks a key for which no default is read. The display identifier reads as the
    // unsigned 4294967295, which is 0xFFFFFFFF, and not as -1.
    const std::map<std::string, std::string> expected = {
        {"securityType", "-1"},
        {"serverType", "serverType.auto"},
        {"generic.preferredBpp", "16"},
        {"apple.qualityLevel", "apple.qualityLevelHigh"},
        {"apple.activeDisplayID", "4294967295"},
        {"needStoreAuth", "true"},
        {"generic.preferredEncodings",
         "[[Zlib,true],[ZRLE,true],[ZlibHex,true],[Tight,true],[Hextile,true],[CoRRE,true],[RRE,true]]"},
        {"vnc.keyboardMode", "vnc.keyboardModeUnicode"},
        {"vnc.keyboardType", "vnc.keyboardTypeANSI"},
        {"apple.encryptionMode", "apple.encryptionMode.passwordsAndKeys"},
        {"apple.displayType", "apple.hardwareDisplay"},
        {"apple.serverScalingEnabled", "true"},
        {"apple.autoUpdateFramebuffer", "true"},
        {"apple.keyboardModeSendClipboard", "false"},
        {"wantsCursorBitmap", "true"},
        {"wantsCursorPosition", "true"},
        {"hostOS", "other"},
        {"port", "<null>"},
        {"ard.port", "<null>"},
        {"apple.displayTypeSupported", "<null>"},
        {"supportedSecurityTypes", "<null>"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(read(settings, key.c_str()), value) << key;
    // The key "port" reads as null above, yet the typed getter falls back to 5900; the same holds
    // for "ard.port" and 3283.
    EXPECT_EQ(settings->port(), 5900);
    EXPECT_EQ(settings->ardPort(), 3283);
    // Cast to unsigned so that the comparison is of the 32 bits, whatever sign the getter's type
    // gives them.
    EXPECT_EQ(static_cast<uint32_t>(settings->activeDisplayID()), 0xFFFFFFFFu);
    EXPECT_TRUE(settings->needStoreAuth());
    EXPECT_TRUE(settings->hasSecurityType());
    EXPECT_EQ(settings->preferredBppValue(), 16);
    EXPECT_FALSE(settings->isAppleServer10_4());
    EXPECT_FALSE(settings->isFileTransferAvailable());
    EXPECT_EQ(utf8(settings->protocolName()), "VNC");
    // Comes after all the reads above, so a getter that stored its default on the way would show
    // here.
    for (const char* key :
         {"securityType", "serverType", "generic.preferredEncodings", "generic.preferredBpp"})
        EXPECT_EQ(stored(settings, key), "<null>") << key;

    // Each read hands out its own default list: changing one leaves the next read alone.
    YSmartPtr<YMutableArray> first =
        YCast<YMutableArray>(settings->valueForKey(str("generic.preferredEncodings")).get());
    // The next line dereferences the list, so the test has to stop here if the value is no mutable
    // array.
    ASSERT_TRUE(first);
    first->removeAllObjects();
    EXPECT_EQ(settings->preferredEncodings()->count(), 7u);
}

// The setter turns names into numbers and the getter turns them back. A name it does not know is
// stored as -1, and reading drops pairs whose number has no name.
TEST_F(RFBSettingsTest, EncodingsAreStoredByNumberAndReadByName)
{
    YSmartPtr<RFBSettings> settings = vnc();
    // Tight becomes 7, Ultra 9 and the unknown Cubist -1. Reading gives the first two and leaves
    // out the third.
    settings->setPreferredEncodings(
        pairs({{name("Tight"), true}, {name("Ultra"), false}, {name("Cubist"), true}}));
    EXPECT_EQ(stored(settings, "generic.preferredEncodings"), "[[7,true],[9,false],[-1,true]]");
    EXPECT_EQ(read(settings, "generic.preferredEncodings"), "[[Tight,true],[Ultra,false]]");

    struct Case {
        const char* what;
        YSmartPtr<YObject> given;
        const char* storedForm;
        const char* readForm;
    };
    // Only two elements of this list count as pairs: [ZRLE,false], stored as 16, and the last one,
    // [5,true], whose first element is no name and is stored as -1. The others are a bare text, an
    // array of one, an array of three and a pair whose second element is a text instead of a
    // boolean.
    YSmartPtr<YMutableArray> mixed = YMutableArray::arrayWithArray(pairs({{name("ZRLE"), false}}));
    mixed->addObject(str("Hextile"));
    mixed->addObject(YArray::arrayWithObject(str("RRE")));
    mixed->addObject(
        YArray::arrayWithObjects({str("RRE").get(), YNumber::numberTrue().get(), str("x").get()}));
    mixed->addObject(YArray::arrayWithObjects({str("RRE").get(), str("yes").get()}));
    mixed->addObject(pairs({{number(5), true}})->objectAtIndex(0));
    // A value that is no array is stored as an empty list and not as null. The difference matters,
    // since null would bring the default list back.
    const Case cases[] = {
        {"not an array", str("Tight"), "[]", "[]"},
        {"elements that are no pairs are skipped", mixed, "[[16,false],[-1,true]]", "[[ZRLE,false]]"},
        {"a pair without a name stores -1", pairs({{number(7), true}}), "[[-1,true]]", "[]"},
    };
    // One entry serves all cases, so each store also has to replace what the case before left.
    for (const Case& c : cases) {
        settings->setValueForKey(c.given, str("generic.preferredEncodings"));
        EXPECT_EQ(stored(settings, "generic.preferredEncodings"), c.storedForm) << c.what;
        EXPECT_EQ(read(settings, "generic.preferredEncodings"), c.readForm) << c.what;
    }

    // What a file gives back may hold numbers without a name, or no list at all.
    YSmartPtr<YMutableArray> file = YMutableArray::arrayWithArray(
        pairs({{number(99), true}, {number(16), false}, {name("Zlib"), true}, {number(6), true}}));
    // A bare number among the pairs, which reading has to pass over.
    file->addObject(YNumber::numberWithDouble(2.0));
    YSmartPtr<RFBSettings> loaded =
        vnc(YDictionary::dictionaryWithObjectForKey(file, str("generic.preferredEncodings")));
    // 99 has no name and the bare 2.0 is no pair, so both vanish; 16 reads as ZRLE. The text pair
    // "Zlib" and the pair with 6 yield a single [Zlib,true] between them.
    EXPECT_EQ(read(loaded, "generic.preferredEncodings"), "[[ZRLE,false],[Zlib,true]]");
    // A text in place of the list reads as an empty list. The defaults return only when nothing is
    // stored, as the null below shows.
    loaded->dictionary()->setObjectForKey(str("Zlib"), str("generic.preferredEncodings"));
    EXPECT_EQ(read(loaded, "generic.preferredEncodings"), "[]");

    settings->setPreferredEncodings(nullptr);
    EXPECT_EQ(stored(settings, "generic.preferredEncodings"), "<null>");
    EXPECT_EQ(settings->preferredEncodings()->count(), 7u);

    EXPECT_EQ(utf8(RFBSettings::encodingName(16)), "ZRLE");
    // A number without a name gives null, and a name without a number gives -1. Names are
    // case-sensitive, so "zrle" is not ZRLE.
    EXPECT_EQ(RFBSettings::encodingName(0), nullptr);
    EXPECT_EQ(RFBSettings::encodingNumber(str("CoRRE")), 4);
    EXPECT_EQ(RFBSettings::encodingNumber(str("zrle")), -1);
    EXPECT_EQ(RFBSettings::encodingNumber(nullptr), -1);
}

// Only integer numbers equal to 8, 16 or 32 are kept. Anything else clears the key, and reading
// then gives the default of 16.
TEST_F(RFBSettingsTest, ColourDepthKeepsOnlyEightSixteenAndThirtyTwo)
{
    YSmartPtr<RFBSettings> settings = vnc();
    struct Case {
        YSmartPtr<YObject> given;
        const char* storedValue;
    };
    // Accepted values stand before refused ones on purpose: 24 follows 32 and must leave nothing
    // stored, not the old 32. The text "16", the double 16.0 and a boolean fail by their type and
    // not by their amount.
    const Case cases[] = {{number(32), "32"},
                          {number(24), "<null>"},
                          {number(8), "8"},
                          {str("16"), "<null>"},
                          {YNumber::numberWithDouble(16.0), "<null>"},
                          {YNumber::numberTrue(), "<null>"},
                          {nullptr, "<null>"}};
    for (const Case& c : cases) {
        settings->setValueForKey(c.given, str("generic.preferredBpp"));
        EXPECT_EQ(stored(settings, "generic.preferredBpp"), c.storedValue) << textOf(c.given);
    }
    EXPECT_EQ(settings->preferredBppValue(), 16);

    // Apple servers have no 8-bit picture: any store through the model lifts 8 to 16, a direct
    // write of another key does not.
    YSmartPtr<RFBSettings> apple = vnc(YDictionary::dictionaryWithObjectsAndKeys(
        str("apple").get(), str("serverType").get(), number(8).get(), str("generic.preferredBpp").get(),
        nullptr));
    // Still 8, because vnc() wrote it straight into the dictionary.
    EXPECT_EQ(apple->preferredBppValue(), 8);
    // This setter touches its own key and leaves the depth alone; the store of a name through
    // setValueForKey() below is what raises it to 16.
    apple->setWantsCursorBitmap(false);
    EXPECT_EQ(apple->preferredBppValue(), 8);
    apple->setValueForKey(str("Lab"), str("name"));
    EXPECT_EQ(apple->preferredBppValue(), 16);
    // Asking for 8 again on an Apple server ends at 16 as well, so the stored depth stays within
    // the values its menu offers.
    apple->setPreferredBpp(YNumber::numberWithInt(8));
    EXPECT_EQ(apple->preferredBppValue(), 16);
    EXPECT_EQ(describeItem(apple->formItemForKey(str("generic.preferredBpp"))),
              "select values=[16,32] friendlyValues=[16 bits,32 bits]");
    EXPECT_EQ(describeItem(settings->formItemForKey(str("generic.preferredBpp"))),
              "select values=[8,16,32] friendlyValues=[8 bits,16 bits,32 bits]");
}

// Types found on one system set hostOS as well, and the others leave it as it was.
TEST_F(RFBSettingsTest, ServerTypeTellsTheHostSystemOfSingleSystemServers)
{
    struct Case {
        YSmartPtr<YObject> type;
        const char* storedType;
        const char* hostOS;
    };
    // The entries start with hostOS "windows", so a change is visible: x11vnc sets linux, vine and
    // apple set macosx. For realvnc, ultra, a number and null it stays windows, and the last two
    // also remove the stored type.
    const Case cases[] = {
        {str("x11vnc"), "x11vnc", "linux"}, {str("serverType.vine"), "serverType.vine", "macosx"},
        {str("apple"), "apple", "macosx"},  {str("realvnc"), "realvnc", "windows"},
        {str("ultra"), "ultra", "windows"}, {number(3), "<null>", "windows"},
        {nullptr, "<null>", "windows"},
    };
    for (const Case& c : cases) {
        // A new entry per case, already holding the type ultra, so that "<null>" proves a removal
        // and not just a value that was never set.
        YSmartPtr<RFBSettings> settings = vnc(YDictionary::dictionaryWithObjectsAndKeys(
            str("windows").get(), str("hostOS").get(), str("ultra").get(), str("serverType").get(), nullptr));
        settings->setValueForKey(c.type, str("serverType"));
        EXPECT_EQ(stored(settings, "serverType"), c.storedType) << textOf(c.type);
        EXPECT_EQ(stored(settings, "hostOS"), c.hostOS) << textOf(c.type);
    }

    YSmartPtr<RFBSettings> settings = vnc();
    settings->setServerType(str("apple"));
    EXPECT_TRUE(settings->isAppleServer());
    // Scaling on the server needs an Apple server that is not marked as 10.4; setting that mark
    // below turns it off again.
    EXPECT_TRUE(settings->canScaleOnServer());
    EXPECT_EQ(utf8(settings->protocolName()), "Screen Sharing");
    settings->setAppleServer10_4(true);
    EXPECT_FALSE(settings->canScaleOnServer());
}

// Two lists decide what is written: shared keys go into one set of data, device keys into another.
// A key in neither list is not written, however it was set.
TEST_F(RFBSettingsTest, KeyListsFollowTheirOrderAndSessionKeysStayInMemory)
{
    // Python reads the written data back further down, so the bytes are checked by a reader other
    // than the library that wrote them.
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<RFBSettings> settings = vnc();
    settings->setPort(5901);
    settings->setArdPort(3284);
    settings->setSecurityType(RFBSettings::kSecurityTypeVNC);
    // Set to show that the password gets into neither list and neither set of data.
    settings->setVncPassword(str("vnc-secret"));
    settings->setServerType(str("x11vnc"));
    settings->setPreferredEncodings(pairs({{name("Tight"), true}, {name("Ultra"), false}}));
    settings->setPreferredBpp(YNumber::numberWithInt(32));
    settings->setAppleQualityLevel(str("apple.qualityLevelMedium"));
    // Passed as a signed 32-bit value, but it has to come out of the device data as 4294967295.
    settings->setActiveDisplayID(static_cast<int32_t>(RFBSettings::kAllDisplays));
    // Session state the VNC client writes.
    settings->setSupportedSecurityTypes(YArray::arrayWithObject(number(2)));
    settings->setSupportedEncodings(YArray::arrayWithObject(number(16)));
    settings->setDisplayList(YArray::array());
    settings->setDisplayTypeSupported(true);
    settings->setAppleServer10_4(false);
    settings->setFileTransferAvailable(true);
    settings->setDraggingAvailable(true);
    settings->setNeedStoreAuth(true);
    settings->setAppleDisplayType(str("apple.virtualDisplay"));
    // What the sessions learnt of the server, kept on this machine.
    settings->setValueForKey(YDictionary::dictionaryWithObjectForKey(str("ab:cd"), str("pc.local:5901")).get(),
                             str("vnc.pinnedServerIdentities"));
    // Kept by address and port, and written as the text 'certificateTLS' and not as the number of
    // the level.
    settings->setStrongestSecurityLevel(str("pc.local:5901"), RFBSettings::kSecurityLevelCertificateTLS);

    // Compared as a vector, so the order counts too. The list names keys that may be written:
    // "categories" has no value here and is missing from the data below, and so is
    // "vnc.keyboardMode", whose default is read but not stored.
    const std::vector<std::string> sharedKeys = {"connectionType",
                                                 "categories",
                                                 "serverUid",
                                                 "name",
                                                 "address",
                                                 "port",
                                                 "ard.port",
                                                 "securityType",
                                                 "serverType",
                                                 "hostOS",
                                                 "vnc.keyboardMode",
                                                 "apple.keyboardModeSendClipboard",
                                                 "apple.autoUpdateFramebuffer",
                                                 "droid.keyboardType",
                                                 "serverKeyboardLayout",
                                                 "wantsCursorBitmap",
                                                 "wantsCursorPosition",
                                                 "ssh.tunnelNeedStoreAuth",
                                                 "ssh.useTunnel",
                                                 "ssh.tunnelHost",
                                                 "ssh.tunnelPort",
                                                 "ssh.tunnelUsername",
                                                 "ssh.tunnelUID",
                                                 "agent.useAgentKind",
                                                 "agent.port",
                                                 "privacy.storeThumbnail"};
    // Encodings, colour depth and the identities learnt of a server belong to this list, so they
    // must not appear in the shared data.
    const std::vector<std::string> deviceKeys = {"generic.appSpecificSettings",
                                                 "macAddress",
                                                 "hideLocalCursor",
                                                 "alwaysShowCursor",
                                                 "generic.preferredEncodings",
                                                 "generic.preferredBpp",
                                                 "apple.qualityLevel",
                                                 "apple.serverScalingEnabled",
                                                 "apple.encryptionMode",
                                                 "vnc.keyboardType",
                                                 "apple.activeDisplayID",
                                                 "vnc.pinnedServerIdentities",
                                                 "vnc.strongestSecurity",
                                                 "ssh.tunnelAuthType"};
    EXPECT_EQ(strings(settings->sharedKeys()), sharedKeys);
    EXPECT_EQ(strings(settings->deviceKeys()), deviceKeys);

    // The format is fixed to binary, so a list written as XML would fail to load. Sorting the keys
    // makes the output stable, and repr() keeps types apart: 5901 from '5901', True from 1.
    const std::string script = "import plistlib, sys\n"
                               "d = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
                               "for k in sorted(d): print(k, repr(d[k]))\n";
    // hostOS was not set by this test; 'linux' follows from the server type x11vnc.
    EXPECT_EQ(halvane::test::trimmed(halvane::test::runPython(script, bytesOf(settings->sharedKeysData()))),
              "address 'pc.local'\n"
              "agent.useAgentKind 'agent.useAgentNone'\n"
              "ard.port 3284\n"
              "connectionType 'connectionTypeVNC'\n"
              "droid.keyboardType 'droid.keyboardType.auto'\n"
              "hostOS 'linux'\n"
              "name 'Office'\n"
              "port 5901\n"
              "privacy.storeThumbnail True\n"
              "securityType 2\n"
              "serverKeyboardLayout 'en_US'\n"
              "serverType 'x11vnc'\n"
              "serverUid 'uid-vnc'");
    // The encodings appear in their stored form, numbers with flags: Tight as 7 and Ultra as 9.
    EXPECT_EQ(halvane::test::trimmed(halvane::test::runPython(script, bytesOf(settings->deviceKeysData()))),
              "alwaysShowCursor False\n"
              "apple.activeDisplayID 4294967295\n"
              "apple.qualityLevel 'apple.qualityLevelMedium'\n"
              "generic.preferredBpp 32\n"
              "generic.preferredEncodings [[7, True], [9, False]]\n"
              "hideLocalCursor False\n"
              "vnc.pinnedServerIdentities {'pc.local:5901': 'ab:cd'}\n"
              "vnc.strongestSecurity {'pc.local:5901': 'certificateTLS'}");
}

// The strongest security kept per server: each level comes back, another server's key or a kept
// value that is no level (a file edited by hand, another kind of value) reads as unknown, and the
// unknown level forgets it.
TEST_F(RFBSettingsTest, StrongestSecurityLevelIsKeptPerServerAndOnlyLevelsReadBack)
{
    YSmartPtr<RFBSettings> settings = vnc();
    const YSmartPtr<YString> key = str("pc.local:5901");
    EXPECT_EQ(settings->strongestSecurityLevel(key), RFBSettings::kSecurityLevelUnknown);
    // Each level replaces the one before under the same key, so the last one is still there for
    // the checks that follow.
    for (int32_t level : {RFBSettings::kSecurityLevelNone, RFBSettings::kSecurityLevelAnonymousTLS,
                          RFBSettings::kSecurityLevelCertificateTLS}) {
        settings->setStrongestSecurityLevel(key, level);
        EXPECT_EQ(settings->strongestSecurityLevel(key), level);
    }
    // Same host with another port: the port is part of the key, so this counts as a different
    // server.
    EXPECT_EQ(settings->strongestSecurityLevel(str("pc.local:5902")), RFBSettings::kSecurityLevelUnknown);
    settings->setStrongestSecurityLevel(key, RFBSettings::kSecurityLevelUnknown);
    EXPECT_EQ(settings->strongestSecurityLevel(key), RFBSettings::kSecurityLevelUnknown);
    // Three kinds of damage: a text that names no level, a number where the level's text belongs,
    // and a plain text in place of the whole dictionary. The casts give the braced list one
    // element type.
    for (YSmartPtr<YObject> kept : {YSmartPtr<YObject>(YDictionary::dictionaryWithObjectForKey(str("bogus"), key)),
                                    YSmartPtr<YObject>(YDictionary::dictionaryWithObjectForKey(number(2), key)),
                                    YSmartPtr<YObject>(str("certificateTLS"))}) {
        settings->setValueForKey(kept, str("vnc.strongestSecurity"));
        EXPECT_EQ(settings->strongestSecurityLevel(key), RFBSettings::kSecurityLevelUnknown);
    }
}

// A URL's own user information is used: a password alone is the VNC password, a user with it the
// Mac account's login; a credential parameter of the query comes first.
TEST_F(RFBSettingsTest, TheURLsUserInformationGivesTheCredentials)
{
    // An argument of null stands for a part the URL does not have, and its key stays out of the
    // dictionary.
    auto parameters = [](const char* user, const char* password, const char* vncPassword) {
        YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
        result->setOptionalObjectForKey(user ? str(user) : nullptr, str("urlUser"));
        result->setOptionalObjectForKey(password ? str(password) : nullptr, str("urlPassword"));
        result->setOptionalObjectForKey(vncPassword ? str(vncPassword) : nullptr, str("vncPassword"));
        return result;
    };
    YSmartPtr<RFBSettings> plain = vnc();
    // The user information arrives percent-encoded, so "%20" has to become a space in the stored
    // password.
    plain->applyURLParameters(parameters(nullptr, "s%20cret", nullptr));
    EXPECT_EQ(plain->securityType(), RFBSettings::kSecurityTypeVNC);
    EXPECT_EQ(utf8(plain->vncPassword()), "s cret");

    YSmartPtr<RFBSettings> mac = vnc();
    // A user together with a password selects the Apple type, and no VNC password is involved.
    mac->applyURLParameters(parameters("ann", "pw", nullptr));
    EXPECT_EQ(mac->securityType(), RFBSettings::kSecurityTypeApple);
    EXPECT_EQ(utf8(mac->appleUsername()), "ann");
    EXPECT_EQ(utf8(mac->applePassword()), "pw");

    YSmartPtr<RFBSettings> query = vnc();
    // Both sources offer a VNC password here: "u" from the user information and "q" from the
    // query. The query's wins.
    query->applyURLParameters(parameters(nullptr, "u", "q"));
    EXPECT_EQ(utf8(query->vncPassword()), "q");

    // A user without a password changes nothing.
    YSmartPtr<RFBSettings> user = vnc();
    // Taken before the call, so the check holds whatever the default type is.
    int32_t before = user->securityType();
    user->applyURLParameters(parameters("ann", nullptr, nullptr));
    EXPECT_EQ(user->securityType(), before);
    EXPECT_FALSE(user->hasVncPassword());
}

// Each type exports its own login and nothing of the others, even when the entry holds all of
// them.
TEST_F(RFBSettingsTest, OnlyTheChosenSecurityTypesCredentialsAreExported)
{
    YSmartPtr<RFBSettings> settings = vnc();
    // All four logins are filled in at once, so the result of exported() depends on the chosen
    // type alone.
    settings->setVncPassword(str("v"));
    settings->setAppleUsername(str("mac"), str("a"));
    settings->setUltraUsername(str("win"), str("u"));
    settings->setPlainUsername(str("unix"), str("p"));
    struct Case {
        int32_t type;
        const char* credentials;
        const char* account;
    };
    // Types -1 and 1 have no login to export. Types 31 and 32 are never stored, which is why
    // needStoreAuth() is false for them although nobody turned storing off.
    const Case cases[] = {
        {-1, "", "<null>"},
        {1, "", "<null>"},
        {2, "vncPassword=v;", "<null>"},
        {30, "applePassword=a;appleUsername=mac;", "mac"},
        {113, "ultraPassword=u;ultraUsername=win;", "win"},
        {259, "plainPassword=p;plainUsername=unix;", "unix"},
        {31, "", "<null>"},
        {32, "", "<null>"},
    };
    // Only the type changes between the cases. The logins of the types not chosen stay in the
    // entry, or the later cases would find nothing to export.
    for (const Case& c : cases) {
        settings->setSecurityType(c.type);
        EXPECT_EQ(exported(settings), c.credentials) << c.type;
        EXPECT_EQ(utf8(settings->accountName()), c.account) << c.type;
        EXPECT_EQ(settings->needStoreAuth(), c.type != 31 && c.type != 32) << c.type;
    }

    // A login without its password is not worth keeping; nothing is stored while storing is off.
    settings->setSecurityType(RFBSettings::kSecurityTypeApple);
    // The user name "mac" is still set, yet it is not exported alone.
    settings->setApplePassword(nullptr);
    EXPECT_EQ(exported(settings), "");
    settings->setSecurityType(RFBSettings::kSecurityTypeVNC);
    // Turning storing off stops the export only; the password stays in memory for use, as
    // hasVncPassword() shows.
    settings->setNeedStoreAuth(false);
    EXPECT_EQ(exported(settings), "");
    EXPECT_FALSE(settings->needStoreAuth());
    EXPECT_TRUE(settings->hasVncPassword());
    // An empty text counts as no password.
    settings->setVncPassword(YString::string());
    EXPECT_FALSE(settings->hasVncPassword());
}

// Loading is put off until a credential is asked for, happens once per entry, and takes only the
// fields of the chosen type.
TEST_F(RFBSettingsTest, StoredCredentialsOfTheChosenTypeAreLoadedOnceOnFirstRead)
{
    // The item holds fields of three types at once, so the test can tell which of them the load
    // picks. The Apple login has a user but no password.
    storeItem("uid-vnc", YDictionary::dictionaryWithObjectsAndKeys(
                             str("v").get(), str("vncPassword").get(), str("win").get(),
                             str("ultraUsername").get(), str("u").get(), str("ultraPassword").get(),
                             str("mac").get(), str("appleUsername").get(), nullptr));
    YSmartPtr<RFBSettings> settings =
        vnc(YDictionary::dictionaryWithObjectForKey(number(113), str("securityType")));
    // Neither building the entry nor giving it the store may touch the keychain.
    EXPECT_EQ(keychain->reads, 0);
    EXPECT_EQ(utf8(settings->accountName()), "win");
    EXPECT_EQ(utf8(settings->ultraPassword()), "u");
    // Still one after two getters: the first loaded the whole login and the second found it in
    // memory.
    EXPECT_EQ(keychain->reads, 1);
    // The item does hold a VNC password and a Mac user, but type 113 is chosen, so neither is
    // taken over.
    EXPECT_EQ(settings->vncPassword(), nullptr);
    EXPECT_EQ(settings->appleUsername(), nullptr);
    EXPECT_FALSE(settings->credentialsChanged()) << "what was read is no change";

    // An Apple login stored without its password loads without one; a password typed before the
    // load is not replaced by what the item holds.
    YSmartPtr<RFBSettings> apple =
        vnc(YDictionary::dictionaryWithObjectForKey(number(30), str("securityType")));
    // Written directly, so it does not count as typed. The load replaces it with what the item
    // holds, which is no password.
    apple->dictionary()->setObjectForKey(str("old"), str("apple.password"));
    EXPECT_EQ(utf8(apple->appleUsername()), "mac");
    EXPECT_EQ(apple->applePassword(), nullptr);
    YSmartPtr<RFBSettings> typed =
        vnc(YDictionary::dictionaryWithObjectForKey(number(30), str("securityType")));
    // Set through the setter before anything was loaded. The load triggered by the next line still
    // fills in the user but must leave this password alone, and the entry counts as changed.
    typed->setApplePassword(str("typed"));
    EXPECT_EQ(utf8(typed->appleUsername()), "mac");
    EXPECT_EQ(utf8(typed->applePassword()), "typed");
    EXPECT_TRUE(typed->credentialsChanged());
}

// With storing off, a save has to remove passwords from the entry and from the keychain, while the
// type and the user names remain for the next login.
TEST_F(RFBSettingsTest, NotStoringDropsThePasswordsButKeepsTheTypeAndTheUsers)
{
    storeItem("uid-vnc",
              YDictionary::dictionaryWithObjectsAndKeys(str("v").get(), str("vncPassword").get(), nullptr));
    YSmartPtr<RFBSettings> settings =
        vnc(YDictionary::dictionaryWithObjectForKey(number(2), str("securityType")));
    // Users of three types are put in directly, to show that the names stay whichever type is
    // chosen.
    settings->dictionary()->setObjectForKey(str("mac"), str("apple.username"));
    settings->dictionary()->setObjectForKey(str("win"), str("ultra.username"));
    settings->dictionary()->setObjectForKey(str("unix"), str("plain.username"));
    settings->setNeedStoreAuth(false);

    // Comes before saveCredentials(): the preparation settles what the entry still holds, and the
    // save then brings the keychain in line with it.
    settings->prepareCredentialsForSave();
    EXPECT_EQ(settings->saveCredentials(), kYResultOK);
    EXPECT_FALSE(keychain->item(kYKeychainService, str("uid-vnc"))) << "the stored password is gone";
    // The getter loads on demand, so this would bring the password back if the keychain item had
    // survived the save.
    EXPECT_EQ(settings->vncPassword(), nullptr) << "and it does not come back on the next read";
    EXPECT_EQ(settings->securityType(), 2);
    for (const char* key : {"apple.username", "ultra.username", "plain.username"})
        EXPECT_NE(stored(settings, key), "<null>") << key;

    // Apple types that are never stored keep the chosen type through saves and in the file.
    YSmartPtr<RFBSettings> apple =
        vnc(YDictionary::dictionaryWithObjectForKey(number(31), str("securityType")));
    // Type 31 is never stored, so the preparation drops the password without
    // setNeedStoreAuth(false) having been called.
    apple->setApplePassword(str("a"));
    apple->prepareCredentialsForSave();
    EXPECT_EQ(apple->applePassword(), nullptr);
    // The type must survive in the shared keys, or the next start would have forgotten how to log
    // in.
    EXPECT_EQ(apple->sharedKeysDictionary()->intForKey(str("securityType")), 31);

    // Forgetting the credentials resets the type as well.
    settings->setVncPassword(str("v2"));
    // Goes further than a save without storing, since the type is removed too. The user name
    // checked below stays even so.
    settings->clearCredentials();
    EXPECT_EQ(stored(settings, "securityType"), "<null>");
    EXPECT_EQ(settings->vncPassword(), nullptr);
    EXPECT_EQ(stored(settings, "apple.username"), "mac");
}

// Credentials are tried in a fixed order, VNC, Apple, MS-Logon, VeNCrypt, and the first that fits
// sets the type and its own fields. The base then handles its parameters in any case.
TEST_F(RFBSettingsTest, URLParametersApplyTheFirstCredentialRowAndThenTheBase)
{
    struct Case {
        const char* what;
        YSmartPtr<YDictionary> parameters;
        std::map<std::string, std::string> changed;
    };
    // Returns the immutable type by an explicit conversion, as the field of Case expects.
    auto params = [](std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> list) {
        YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
        for (const auto& [key, value] : list)
            result->setObjectForKey(value, str(key));
        return YSmartPtr<YDictionary>(result);
    };
    // Parameter names are not entry keys: "unixUsername" ends up as "plain.username". In the
    // second case the MS-Logon user is given as well but leaves no trace, because the Apple login
    // comes first. Ports have to be numbers, and "urlPort" beats "port".
    const Case cases[] = {
        {"VNC password before an Apple login",
         params({{"vncPassword", str("pw")}, {"appleUsername", str("mac")}, {"applePassword", str("a")}}),
         {{"securityType", "2"}, {"vncPassword", "pw"}}},
        {"Apple login",
         params({{"appleUsername", str("mac")}, {"applePassword", str("a")}, {"ultraUsername", str("win")}}),
         {{"securityType", "30"}, {"apple.username", "mac"}, {"apple.password", "a"}}},
        {"MS-Logon without password",
         params({{"ultraUsername", str("win")}, {"unixUsername", str("u")}}),
         {{"securityType", "113"}, {"ultra.username", "win"}}},
        {"VeNCrypt",
         params({{"unixUsername", str("u")}, {"unixPassword", str("p")}}),
         {{"securityType", "259"}, {"plain.username", "u"}, {"plain.password", "p"}}},
        {"URL port before port",
         params({{"urlPort", number(5902)}, {"port", number(5903)}}),
         {{"port", "5902"}}},
        {"port as text is ignored", params({{"port", str("5903")}, {"urlPort", str("1")}}), {}},
        {"names are case-sensitive", params({{"VNCPassword", str("pw")}, {"vncpassword", str("pw")}}), {}},
        {"a password that is no text is ignored", params({{"vncPassword", number(1)}}), {}},
        {"the base runs as well",
         params({{"vncPassword", str("pw")}, {"sshTunnelUsername", str("me")}}),
         {{"securityType", "2"},
          {"vncPassword", "pw"},
          {"ssh.useTunnel", "true"},
          {"ssh.tunnelPort", "22"},
          {"ssh.tunnelUsername", "me"},
          {"ssh.tunnelAuthType", "ssh.tunnelAuthType.passwordOrInteractive"}}},
    };
    for (const Case& c : cases) {
        // A new entry per case, so no case sees the type or login another one set.
        YSmartPtr<RFBSettings> settings = vnc();
        // A copy is needed, because applyURLParameters() changes the entry's own dictionary and
        // the comparison would otherwise find no difference.
        YSmartPtr<YDictionary> before = YDictionary::dictionaryWithDictionary(settings->dictionary());
        settings->applyURLParameters(c.parameters);
        // Compares the complete set of changes, so an empty map means nothing at all was touched,
        // and an extra key fails the case.
        EXPECT_EQ(changes(before, settings->dictionary()), c.changed) << c.what;
    }
}

// Pins the editor, the order of the choices and their titles for each key listed, so a value and
// title that slip out of step show up here.
TEST_F(RFBSettingsTest, FormItemsDescribeEveryVNCKey)
{
    YSmartPtr<RFBSettings> settings = vnc();
    const std::map<std::string, std::string> expected = {
        {"port", "int promptValue=promptPort"},
        {"ard.port", "int promptValue=promptARDPort"},
        {"serverType", "select values=[serverType.auto,apple,ultra,x11vnc,realvnc,serverType.vine,other]"},
        {"apple.qualityLevel",
         "select "
         "values=[apple.qualityLevelBlackAndWhite,apple.qualityLevelGrayscale,apple.qualityLevelMedium,"
         "apple.qualityLevelHigh,apple.qualityLevelHighest]"},
        {"securityType",
         "select values=[-1,1,2,113,30,259] friendlyValues=[Ask If Needed,No Security,VNC Password,"
         "MS Logon (UltraVNC only),macOS Login (Apple only),Unix Login (VeNCrypt)]"},
        {"vncPassword", "password promptValue=promptPassword"},
        {"apple.username", "string promptValue=promptAppleUsername"},
        {"apple.password", "password promptValue=promptApplePassword"},
        {"ultra.username", "string promptValue=promptUltraUsername"},
        {"ultra.password", "password promptValue=promptUltraPassword"},
        {"plain.username", "string promptValue=username"},
        {"plain.password", "password promptValue=password"},
        {"generic.preferredEncodings", "multiselect"},
        {"apple.displayType", "select values=[apple.hardwareDisplay,apple.virtualDisplay]"},
        {"apple.activeDisplayID", "select values=[] friendlyValues=[]"},
        {"apple.encryptionMode",
         "select values=[apple.encryptionMode.passwordsAndKeys,apple.encryptionMode.allData] "
         "friendlyValues=[Passwords & Key Presses,All Data (slower)]"},
        {"vnc.keyboardMode", "select values=[vnc.keyboardModeUnicode,vnc.keyboardModeKeysyms]"},
        {"vnc.keyboardType", "select values=[vnc.keyboardTypeANSI,vnc.keyboardTypeISO] friendlyValues=[US "
                             "(ANSI),European (ISO)]"},
        {"apple.autoUpdateFramebuffer", "bool"},
        {"apple.keyboardModeSendClipboard", "bool"},
        {"apple.serverScalingEnabled", "bool"},
        // The base's answers stay.
        {"address", "string promptValue=promptAddress"},
        {"hideLocalCursor", "bool"},
        {"needStoreAuth", "<none>"},
    };
    for (const auto& [key, item] : expected)
        EXPECT_EQ(describeItem(settings->formItemForKey(str(key.c_str()))), item) << key;
}

// Makes one entry of the display list. The identifier is stored as unsigned, so 0xFFFFFFFF stays
// 4294967295. Arguments come as value first, then key.
YSmartPtr<YDictionary> display(uint32_t id, int32_t width, int32_t height)
{
    return YDictionary::dictionaryWithObjectsAndKeys(
        YNumber::numberWithUnsignedInt(id).get(), str("displayId").get(), YNumber::numberWithInt(width).get(),
        str("width").get(), YNumber::numberWithInt(height).get(), str("height").get(), nullptr);
}

// The same list feeds the viewer's menu and the form's choice, but they treat incomplete entries
// differently: the menu titles them, the form leaves them out.
TEST_F(RFBSettingsTest, DisplayListGivesTitlesAndTheDisplayChoice)
{
    YSmartPtr<RFBSettings> settings = vnc();
    EXPECT_FALSE(settings->hasMultipleDisplays());
    EXPECT_EQ(settings->displayTitles(), nullptr);

    // The first entry is the combined picture, so three entries mean two real displays.
    settings->setDisplayList(YArray::arrayWithObjects(
        {display(0xFFFFFFFF, 3840, 1080).get(), display(1, 1920, 1080).get(), display(2, 1920, 1080).get()}));
    EXPECT_TRUE(settings->hasMultipleDisplays());
    EXPECT_EQ(
        strings(settings->displayTitles()),
        (std::vector<std::string>{"Combined: 3840x1080", "Display 1: 1920x1080", "Display 2: 1920x1080"}));
    EXPECT_EQ(describeItem(settings->formItemForKey(str("apple.activeDisplayID"))),
              "select values=[4294967295,1,2] friendlyValues=[Combined (3840x1080),Display 1 (1920x1080),"
              "Display 2 (1920x1080)]");
    // The argument is an identifier and the result a position in the list. Both are 2 here, as the
    // combined entry takes place 0.
    settings->setActiveDisplayID(2);
    EXPECT_EQ(settings->activeDisplayIndex(), 2);

    // The combined entry and one display: two entries in the list, but only one screen to choose.
    settings->setDisplayList(
        YArray::arrayWithObjects({display(0xFFFFFFFF, 1920, 1080).get(), display(1, 1920, 1080).get()}));
    EXPECT_FALSE(settings->hasMultipleDisplays());

    // Entries without sizes read 0 x 0; an entry without an identifier cannot be chosen.
    settings->setDisplayList(YArray::arrayWithObjects(
        {display(0xFFFFFFFF, 800, 600).get(), YDictionary::dictionary().get(), str("junk").get()}));
    // Three titles for three entries, even for the text "junk", so the positions in the menu still
    // match the list.
    EXPECT_EQ(strings(settings->displayTitles()),
              (std::vector<std::string>{"Combined: 800x600", "Display 1: 0x0", "Display 2: 0x0"}));
    // The same list gives the form a single choice, since only the first entry has an identifier.
    EXPECT_EQ(describeItem(settings->formItemForKey(str("apple.activeDisplayID"))),
              "select values=[4294967295] friendlyValues=[Combined (800x600)]");

    // Written directly, as the setter takes arrays. A value of the wrong type reads as if there
    // were no list.
    settings->dictionary()->setObjectForKey(str("not a list"), str("apple.display.list"));
    EXPECT_EQ(settings->displayList(), nullptr);
    EXPECT_EQ(settings->displayTitles(), nullptr);
    EXPECT_FALSE(settings->hasMultipleDisplays());
    settings->setDisplayList(nullptr);
    EXPECT_EQ(stored(settings, "apple.display.list"), "<null>");
}

// The base's errors come first and the port's error last; each is checked as key and message
// together.
TEST_F(RFBSettingsTest, ValidationAddsThePortCheckAfterTheBaseErrors)
{
    struct Case {
        YSmartPtr<YObject> port;
        bool valid;
    };
    // Both sides of each limit: 0 and 65536 fail, 1 and 65535 pass. Null stands for an entry
    // without a port, which is valid because the default of 5900 is checked instead.
    for (const Case& c :
         {Case{number(0), false}, Case{YNumber::numberWithLongLong(65536), false}, Case{number(-1), false},
          Case{number(65535), true}, Case{number(1), true}, Case{nullptr, true}}) {
        YSmartPtr<RFBSettings> settings = vnc();
        // Goes past the setters, so validate() sees the number just as a file might hold it.
        settings->dictionary()->setOptionalObjectForKey(c.port, str("port"));
        std::vector<std::string> expected;
        if (!c.valid) expected.push_back("port:errorServerPort");
        EXPECT_EQ(errorKeys(settings->validate(), ":"), expected) << textOf(c.port);
    }
    // Two errors at once, to show their order: the missing name from the base, then the port.
    YSmartPtr<RFBSettings> nameless = vnc(YDictionary::dictionaryWithObjectForKey(number(0), str("port")));
    nameless->dictionary()->removeObjectForKey(str("name"));
    EXPECT_EQ(errorKeys(nameless->validate(), ":"),
              (std::vector<std::string>{"name:errorServerName", "port:errorServerPort"}));
}

// The machine identifier has no storage of its own here: it is the address without the cloud
// domain's suffix, and setting it writes the address.
TEST_F(RFBSettingsTest, MachineUIDComesFromTheAddressAndNamesNoComputerWhenEmpty)
{
    YSmartPtr<RFBSettings> settings = vnc();
    // "pc.local" does not end in that suffix, so it names no machine.
    EXPECT_EQ(settings->agentMachineUID(), nullptr) << "an address of another host";
    settings->setValueForKey(str("m-7"), str("agent.machineUID"));
    EXPECT_EQ(stored(settings, "address"), "m-7" + std::string(HVCloudDomain::kCloudDomainSuffix));
    EXPECT_EQ(utf8(settings->agentMachineUID()), "m-7");
    for (YSmartPtr<YObject> none : {YSmartPtr<YObject>(), YSmartPtr<YObject>(YString::string())}) {
        // Set again in each round, so there is an address to remove. An empty identifier must not
        // leave the bare suffix behind as an address.
        settings->setValueForKey(str("m-7"), str("agent.machineUID"));
        settings->setValueForKey(none, str("agent.machineUID"));
        EXPECT_EQ(stored(settings, "address"), "<null>");
    }
}

} // namespace
