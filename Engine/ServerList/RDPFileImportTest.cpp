/*
 * Runs hand-written text files, property lists made by Python and malformed bytes through
 * RDPFileImport, then compares the entry, the held-back dictionary, the refusal sentence and the
 * log lines with what the file should yield. The usual path is dataOf or pythonFixture for the
 * bytes, importOK for the import and value for reading a key as text. Tests of parseText and
 * splitHostPort call those directly, so a parsing failure can be told from a failure in applying
 * the settings. Failing imports call importData themselves, because importOK expects a result of
 * 0.
 */
#include "Engine/ServerList/RDPFileImport.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cstring>
#include <string>

using namespace server_list_test;

namespace {

YSmartPtr<YData> dataOf(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// The length comes from size(), so the terminating null is not part of the data and the last line
// of a file may end without a newline.
YSmartPtr<YData> dataOf(const std::string& text)
{
    return YData::dataWithBytes(text.data(), text.size());
}

// Bytes that a Python script prints as hex.
YSmartPtr<YData> pythonFixture(const std::string& script)
{
    // Hex carries binary bytes such as UTF-16 unharmed through the script's text output; the
    // newline that print adds has to be trimmed before decoding.
    return dataOf(halvane::test::fromHex(halvane::test::trimmed(halvane::test::runPython(script, {}))));
}

// A text-form file written by hand, in the format's key:type:value lines.
const char* const kTextLines = R"py(
lines = [
    "screen mode id:i:2",
    "full address:s:rdp.example.test:3390",
    "username:s:CORP\\alice",
    "desktopwidth:i:1920",
    "desktopheight:i:1080",
    "session bpp:i:24",
    "audiomode:i:3",
    "disable wallpaper:s:1",
    "Disable Themes:i:1",
    "password 51:b:01000000D08C9DDF0115D1118C7A00C0",
    "compression:i:7",
]
)py";

// A failed import is recorded without ending the test, and the entry handed back is then null.
// Check it with ASSERT_TRUE before dereferencing it.
YSmartPtr<RFBServerSettings> importOK(const YData* data, YSmartPtr<YDictionary>* heldBack = nullptr)
{
    YSmartPtr<RFBServerSettings> settings;
    EXPECT_EQ(RDPFileImport::importData(str("Entry"), data, &settings, nullptr, heldBack), 0);
    return settings;
}

// Reads numbers, flags and strings alike through their description, and gives "(none)" for an
// absent value, which keeps it apart from an empty string.
std::string value(const RFBServerSettings* settings, const char* key)
{
    YSmartPtr<YObject> object = settings->valueForKey(str(key));
    if (!object) return "(none)";
    return utf8(object->description());
}

// The check for python3 runs before each test of the fixture, including those whose data is
// written inline.
class RDPFileImportTest : public ::testing::Test {
protected:
    void SetUp() override { HALVANE_REQUIRE_TOOL("python3"); }
};

// One input holds a line for each rule of the parser, so the final count proves which lines were
// dropped as well as which were kept.
TEST_F(RDPFileImportTest, TextLinesAreTrimmedTypedAndLowerCased)
{
    YSmartPtr<YDictionary> parsed = RDPFileImport::parseText(str("Full Address : s : host:1:2 \r\n"
                                                                 "width:i: 1920\r\n"
                                                                 "bad int:i:12x\n"
                                                                 "big int:i:4294967296\n"
                                                                 "negative:i:-5\n"
                                                                 "blob:b:0102\n"
                                                                 "upper type:S:x\n"
                                                                 "empty value:s:   \n"
                                                                 ":s:no key\n"
                                                                 "no type::x\n"
                                                                 "one colon:x\n"
                                                                 "dup:s:first\n"
                                                                 "DUP:s:second\n"
                                                                 "\n"));
    // Only the first two colons separate fields: " host:1:2 " loses its outer spaces but keeps its
    // own colons, and the key loses the space before its colon.
    EXPECT_EQ(utf8(parsed->stringForKey(str("full address"))), "host:1:2");
    EXPECT_EQ(parsed->intForKey(str("width")), 1920);
    // Asks for the number object too, so that the stored type is checked and not just a value read
    // as an integer.
    EXPECT_TRUE(parsed->numberForKey(str("width")));
    EXPECT_EQ(parsed->intForKey(str("negative")), -5);
    // Both spellings lower-case to one key, and the later line replaces the earlier one.
    EXPECT_EQ(utf8(parsed->stringForKey(str("dup"))), "second");
    // A number that is none stays text, for its reader to refuse rather than to overlook.
    EXPECT_EQ(utf8(parsed->stringForKey(str("bad int"))), "12x");
    // 4294967296 is 2 to the power of 32, too large for a 32-bit number, so it is kept as text
    // just like "12x".
    EXPECT_EQ(utf8(parsed->stringForKey(str("big int"))), "4294967296");
    // The six are full address, width, bad int, big int, negative and dup. The type b, the capital
    // S type, the empty value, the empty key, the empty type, the line with one colon and the
    // blank line leave nothing behind.
    EXPECT_EQ(parsed->count(), 6) << utf8(parsed->description());
}

// Turkish rules lower-case "I" to a dotless letter, so a locale-dependent conversion would turn
// "DISABLE WALLPAPER" into a key that no lookup finds.
TEST_F(RDPFileImportTest, KeysLowerCaseTheSameUnderATurkishLocale)
{
    UErrorCode status = U_ZERO_ERROR;
    // Copied into a string because the pointer belongs to ICU and the default it describes is
    // about to change.
    std::string previous = uloc_getDefault();
    uloc_setDefault("tr_TR", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    YSmartPtr<YDictionary> parsed = RDPFileImport::parseText(str("DISABLE WALLPAPER:i:1\nİ:s:x\n"));
    // The default locale is shared by the whole process, so it is put back before the results are
    // looked at and no later test runs under Turkish rules.
    uloc_setDefault(previous.c_str(), &status);
    EXPECT_TRUE(parsed->numberForKey(str("disable wallpaper"))) << utf8(parsed->description());
    // The capital I with a dot keeps its dot as a combining mark, as the root rules say.
    EXPECT_TRUE(parsed->stringForKey(str("i\u0307")));
}

// The same lines are imported in both encodings and must give equal entries, so the encoding may
// affect decoding only.
TEST_F(RDPFileImportTest, UTF16WithBOMAndCRLFImportsLikeUTF8)
{
    // The script prints two lines of hex, UTF-16 first and UTF-8 second. Python's "utf-16" codec
    // writes the byte-order mark itself, while "utf-8" writes none.
    std::string script = std::string(kTextLines) + R"py(
import sys
text = "\r\n".join(lines) + "\r\n"
print(text.encode("utf-16").hex())
print(text.encode("utf-8").hex())
)py";
    std::string out = halvane::test::runPython(script, {});
    // The first newline divides the two fixtures; the second part still carries the newline of its
    // own print and is trimmed below.
    size_t newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    YSmartPtr<YData> utf16 = dataOf(halvane::test::fromHex(out.substr(0, newline)));
    YSmartPtr<YData> utf8Data =
        dataOf(halvane::test::fromHex(halvane::test::trimmed(out.substr(newline + 1))));
    // The codec uses the byte order of the machine, so this confirms that the fixture really
    // starts with a little-endian mark before anything is concluded from it.
    ASSERT_EQ(static_cast<const uint8_t*>(utf16->bytes())[0], 0xFF);

    YSmartPtr<RFBServerSettings> a = importOK(utf16);
    YSmartPtr<RFBServerSettings> b = importOK(utf8Data);
    ASSERT_TRUE(a && b);
    for (RFBServerSettings* settings : {a.get(), b.get()}) {
        EXPECT_EQ(value(settings, "connectionType"), "connectionTypeRDP");
        EXPECT_EQ(utf8(settings->address()), "rdp.example.test");
        EXPECT_EQ(settings->port(), 3390);
        // The doubled backslash in the raw C++ string is a Python escape, so the file itself holds
        // one backslash between CORP and alice.
        EXPECT_EQ(value(settings, "rdp.domain"), "CORP");
        EXPECT_EQ(value(settings, "rdp.username"), "alice");
        // 1920 by 1080 has a profile of its own; a size without one, such as 1334 by 750 in the
        // tests below, gets the custom profile.
        EXPECT_EQ(value(settings, "rdp.desktopSizeProfile"), "rdp.desktopSizeProfile1920x1080");
        EXPECT_EQ(settings->intForKey(str("rdp.desktopWidth")), 1920);
        EXPECT_EQ(settings->intForKey(str("rdp.desktopHeight")), 1080);
        EXPECT_EQ(settings->intForKey(str("rdp.colorDepth")), 24);
        // The file says 7, but the entry keeps compression as a switch, so it reads back as 1.
        EXPECT_EQ(settings->intForKey(str("rdp.compression")), 1);
        EXPECT_EQ(value(settings, "rdp.redirectSound"), "rdp.redirectSoundQualityDynamic");
        EXPECT_TRUE(settings->boolForKey(str("rdp.enableWallpaper"))) << "a string where a number is needed";
        // The file's key disables and the entry's key enables, so a 1 in the file must come out as
        // false. The default is true, which shows that the line was applied.
        EXPECT_FALSE(settings->boolForKey(str("rdp.enableTheming")));
        EXPECT_EQ(value(settings, "rdp.performanceProfile"), "rdp.performanceProfileAuto");
        // The password line has type b, which the parser drops, so no password reaches the entry.
        EXPECT_EQ(value(settings, "rdp.password"), "(none)");
    }
    // Compares all device keys at once, to catch a difference in a key that the loop above does
    // not name.
    EXPECT_TRUE(a->deviceKeysDictionary()->isEqual(b->deviceKeysDictionary()));
}

// Covers the capitalised keys and the nested size dictionary; the array under "Ignored" must not
// make the import fail.
TEST_F(RDPFileImportTest, PropertyListForm)
{
    YSmartPtr<YData> data = pythonFixture(R"py(
import plistlib
d = {"ConnectionString": "pl.example.test:3390", "UserName": "bob@corp.test",
     "DesktopSize": {"DesktopWidth": 1334, "DesktopHeight": 750}, "ColorDepth": 1,
     "Wallpaper": True, "AudioRedirectionMode": 2, "Ignored": [1, 2]}
print(plistlib.dumps(d, fmt=plistlib.FMT_XML).hex())
)py");
    YSmartPtr<RFBServerSettings> settings = importOK(data);
    ASSERT_TRUE(settings);
    EXPECT_EQ(utf8(settings->address()), "pl.example.test");
    EXPECT_EQ(settings->port(), 3390);
    EXPECT_EQ(value(settings, "rdp.username"), "bob");
    EXPECT_EQ(value(settings, "rdp.domain"), "corp.test");
    EXPECT_EQ(value(settings, "rdp.desktopSizeProfile"), "rdp.desktopSizeProfileCustom");
    EXPECT_EQ(settings->intForKey(str("rdp.desktopWidth")), 1334);
    // The property list gives a code here and not a number of bits: 1 becomes 16, whereas the 24
    // of the text form above is taken as it is.
    EXPECT_EQ(settings->intForKey(str("rdp.colorDepth")), 16);
    EXPECT_TRUE(settings->boolForKey(str("rdp.enableWallpaper")));
    EXPECT_EQ(value(settings, "rdp.redirectSound"), "rdp.redirectSoundNone");
    // A property list with a visual option ends in the custom profile, while the text file above
    // stays on Auto although it turns theming off.
    EXPECT_EQ(value(settings, "rdp.performanceProfile"), "rdp.performanceProfileCustom");
}

// Shows the order in which a port is chosen: the one inside the address, then "server port", then
// 3389. With H:3390 and a server port of 4000 the result is 3390. In the last case the two field
// separators are followed by "::1", which is a whole IPv6 address and has no port.
TEST_F(RDPFileImportTest, AddressesAndPorts)
{
    struct Case {
        const char* lines;
        const char* host;
        int64_t port;
    } cases[] = {
        {"full address:s:H:3390", "H", 3390},
        {"full address:s:H:3390\nserver port:i:4000", "H", 3390},
        {"full address:s:H\nserver port:i:4000", "H", 4000},
        {"full address:s:H", "H", 3389},
        {"full address:s:[::1]:3390", "::1", 3390},
        {"full address:s:[fe80::1]", "fe80::1", 3389},
        {"full address:s:::1", "::1", 3389},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        YSmartPtr<RFBServerSettings> settings = importOK(dataOf(std::string(c.lines)));
        ASSERT_TRUE(settings);
        EXPECT_EQ(utf8(settings->address()), c.host);
        EXPECT_EQ(settings->port(), c.port);
    }
}

// A port the file names that is none refuses the file with a sentence naming it: taking the
// default port instead would connect to a server the file never named.
TEST_F(RDPFileImportTest, APortThatIsNoneRefusesTheFileNamingIt)
{
    // The address is judged before the separate port line, so "H:0" together with 70000 names "0".
    // "H:" counts as naming an empty port and is refused too, unlike plain "H", which gets the
    // default.
    struct Case {
        const char* lines;
        const char* named;
    } cases[] = {
        {"full address:s:H:abc", "abc"},
        {"full address:s:H:0", "0"},
        {"full address:s:H:99999", "99999"},
        {"full address:s:H:65536", "65536"},
        {"full address:s:[::1]:-1", "-1"},
        {"full address:s:H:", ""},
        {"full address:s:H:0\nserver port:i:70000", "0"},
        {"full address:s:H\nserver port:i:0", "0"},
        {"full address:s:H\nserver port:i:70000", "70000"},
        {"full address:s:H\nserver port:i:abc", "abc"},
        {"full address:s:H\nserver port:i:4294967296", "4294967296"},
    };
    // Returns the refusal sentence after checking that no entry was created. Null for the
    // held-back settings is allowed when the caller does not want them.
    auto refused = [](const YData* data) {
        YSmartPtr<RFBServerSettings> settings;
        YSmartPtr<YString> refusal;
        EXPECT_EQ(RDPFileImport::importData(str("Entry"), data, &settings, nullptr, nullptr, &refusal), -1);
        EXPECT_FALSE(settings);
        return utf8(refusal);
    };
    // The property-list form has to refuse a bad port with the same sentence as the text form.
    EXPECT_EQ(refused(pythonFixture(R"py(
import plistlib
print(plistlib.dumps({"ConnectionString": "H:abc"}, fmt=plistlib.FMT_XML).hex())
)py")),
              "The port \u201cabc\u201d can't be used: a port is a number from 1 to 65535.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        YSmartPtr<RFBServerSettings> settings;
        YSmartPtr<YString> refusal;
        EXPECT_EQ(RDPFileImport::importData(str("Entry"), dataOf(std::string(c.lines)), &settings, nullptr,
                                            nullptr, &refusal),
                  -1);
        EXPECT_FALSE(settings);
        EXPECT_EQ(utf8(refusal), std::string("The port \u201c") + c.named +
                                     "\u201d can't be used: a port is a number from 1 to 65535.");
    }
    YSmartPtr<RFBServerSettings> settings;
    // Filled beforehand to prove that a successful import resets the refusal to null instead of
    // leaving an older sentence in place.
    YSmartPtr<YString> refusal = str("stale");
    // 65535 is the highest port accepted; 65536 in the cases above is the first one refused.
    EXPECT_EQ(RDPFileImport::importData(str("Entry"), dataOf(std::string("full address:s:H:65535")), &settings,
                                        nullptr, nullptr, &refusal),
              0);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(settings->port(), 65535);
}

TEST_F(RDPFileImportTest, UserAndDomain)
{
    struct Case {
        const char* lines;
        const char* user;
        const char* domain;
    } cases[] = {
        {"username:s:DOM\\user", "user", "DOM"},
        {"username:s:user@dom.test", "user", "dom.test"},
        {"username:s:DOM\\user\ndomain:s:OTHER", "DOM\\user", "OTHER"},
        {"username:s:plain", "plain", "(none)"},
        {"username:s:@dom", "(none)", "dom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The address line is needed in every case, since a file without an address yields no
        // entry at all.
        YSmartPtr<RFBServerSettings> settings = importOK(dataOf("full address:s:H\n" + std::string(c.lines)));
        ASSERT_TRUE(settings);
        EXPECT_EQ(value(settings, "rdp.username"), c.user);
        EXPECT_EQ(value(settings, "rdp.domain"), c.domain);
    }
}

TEST_F(RDPFileImportTest, DesktopSizes)
{
    YSmartPtr<RFBServerSettings> custom =
        importOK(dataOf(std::string("full address:s:H\ndesktopwidth:i:1334\n"
                                    "desktopheight:i:750\n")));
    EXPECT_EQ(value(custom, "rdp.desktopSizeProfile"), "rdp.desktopSizeProfileCustom");
    EXPECT_EQ(custom->intForKey(str("rdp.desktopHeight")), 750);
    // A width of 0 voids the pair: the valid height of 750 is discarded as well, and the entry
    // shows the default height of 768.
    YSmartPtr<RFBServerSettings> none =
        importOK(dataOf(std::string("full address:s:H\ndesktopwidth:i:0\ndesktopheight:i:750\n")));
    EXPECT_EQ(value(none, "rdp.desktopSizeProfile"), "rdp.desktopSizeProfileAutofit");
    EXPECT_EQ(none->intForKey(str("rdp.desktopHeight")), 768);
}

// A file that turns the security negotiation off keeps it off in the entry; on or absent, the
// entry negotiates.
TEST_F(RDPFileImportTest, TheSecurityNegotiationFollowsTheFile)
{
    const struct {
        const char* line;
        bool negotiates;
    } cases[] = {{"negotiate security layer:i:0\n", false}, {"negotiate security layer:i:1\n", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The empty case adds no line, so it checks what an entry does when the file is silent
        // about negotiation.
        YSmartPtr<RFBServerSettings> settings = importOK(dataOf(std::string("full address:s:H\n") + c.line));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->boolForKey(str("rdp.negotiateSecurityLayer")), c.negotiates);
    }
}

// Follows the settings that need consent through both stages: absent or off in the new entry and
// listed in the dictionary, then present once applyHeldBack has run.
TEST_F(RDPFileImportTest, RiskySettingsComeBackAndStayOff)
{
    std::string text = "full address:s:H\n"
                       "redirectprinters:i:1\n"
                       "audiocapturemode:i:1\n"
                       "gatewayhostname:s:G:8443\n"
                       "alternate shell:s:cmd.exe /c evil\n"
                       "shell working directory:s:C:\\Temp\n"
                       "remoteapplicationmode:i:1\n"
                       "remoteapplicationprogram:s:||evil\n"
                       "remoteapplicationcmdline:s:/x\n";
    YSmartPtr<YDictionary> heldBack;
    YSmartPtr<RFBServerSettings> settings = importOK(dataOf(text), &heldBack);
    ASSERT_TRUE(settings && heldBack);
    EXPECT_FALSE(settings->boolForKey(str("rdp.redirectPrinters")));
    EXPECT_FALSE(settings->boolForKey(str("rdp.redirectSoundRecording")));
    EXPECT_FALSE(settings->boolForKey(str("rdp.tsgEnabled")));
    EXPECT_EQ(value(settings, "rdp.tsgHost"), "(none)");
    EXPECT_EQ(value(settings, "rdp.alternateShell"), "(none)");
    EXPECT_EQ(value(settings, "rdp.remoteAppProgram"), "(none)");
    // The mode flag is applied at once; the program and its command line, which decide what would
    // start, are the parts held back.
    EXPECT_TRUE(settings->boolForKey(str("rdp.remoteAppMode")));
    // Eight risky or related lines give nine keys: the gateway line alone yields the switch, the
    // host and the port, while the mode flag is not among them.
    EXPECT_EQ(heldBack->count(), 9) << utf8(heldBack->description());

    RDPFileImport::applyHeldBack(settings, heldBack);
    EXPECT_TRUE(settings->boolForKey(str("rdp.redirectPrinters")));
    EXPECT_TRUE(settings->boolForKey(str("rdp.redirectSoundRecording")));
    EXPECT_TRUE(settings->boolForKey(str("rdp.tsgEnabled")));
    EXPECT_EQ(value(settings, "rdp.tsgHost"), "G");
    EXPECT_EQ(settings->intForKey(str("rdp.tsgPort")), 8443);
    EXPECT_EQ(value(settings, "rdp.alternateShell"), "cmd.exe /c evil");
    // The value has a colon of its own, which survives because the parser stops splitting after
    // the type.
    EXPECT_EQ(value(settings, "rdp.shellWorkingDirectory"), "C:\\Temp");
    EXPECT_EQ(value(settings, "rdp.remoteAppProgram"), "||evil");
    EXPECT_EQ(value(settings, "rdp.remoteAppCmdLine"), "/x");

    // Switching a feature off needs no consent; the disks of a property list wait like the rest.
    YSmartPtr<RFBServerSettings> off =
        importOK(dataOf(std::string("full address:s:H\nredirectprinters:i:0\n")), &heldBack);
    // The dictionary from the import before is replaced, not added to, so the nine keys from above
    // are gone.
    EXPECT_EQ(heldBack->count(), 0);
    YSmartPtr<YData> plist = pythonFixture(R"py(
import plistlib
d = {"ConnectionString": "H", "DriveRedirectionMode": 1, "PrinterRedirection": True}
print(plistlib.dumps(d, fmt=plistlib.FMT_XML).hex())
)py");
    YSmartPtr<RFBServerSettings> disks = importOK(plist, &heldBack);
    ASSERT_TRUE(disks);
    // The entry still reads as sharing no disks, and the mode that the file asked for is found
    // only in the held-back dictionary.
    EXPECT_EQ(value(disks, "rdp.redirectFilesMode"), "rdp.redirectDisksMode.none");
    EXPECT_EQ(utf8(heldBack->stringForKey(str("rdp.redirectFilesMode"))), "rdp.redirectDisksMode.allDisks");
    EXPECT_TRUE(heldBack->boolForKey(str("rdp.redirectPrinters")));
}

// Each input fails for a different reason, and each must leave both output pointers null, the same
// rule that the fuzzer checks.
TEST_F(RDPFileImportTest, BadDataCreatesNothing)
{
    // One byte over the limit, starting with a valid address line and padded with spaces, so that
    // size is the only ground for refusing it.
    YSmartPtr<YMutableData> big = YMutableData::dataWithLength(RDPFileImport::kMaxFileSize + 1);
    std::string line = "full address:s:H\n";
    memset(big->mutableBytes(), ' ', big->length());
    memcpy(big->mutableBytes(), line.data(), line.size());
    // Well-formed XML whose root is an array; a dictionary is needed even though the text inside
    // looks like a valid line.
    YSmartPtr<YData> arrayRoot = pythonFixture(R"py(
import plistlib
print(plistlib.dumps(["full address:s:H"], fmt=plistlib.FMT_XML).hex())
)py");
    YSmartPtr<YData> colonOnly = pythonFixture(R"py(
import plistlib
print(plistlib.dumps({"ConnectionString": "H:"}, fmt=plistlib.FMT_XML).hex())
)py");
    const std::vector<uint8_t> garbage = {0xFF, 0xFE, 0x00, 0xD8, 0x3A, 0x00, 0x00, 0x00, 0xC3, 0x28, 0x0A};
    // The last input parses without trouble but names no address, which is enough to refuse it.
    const std::vector<YSmartPtr<YData>> inputs = {YData::dataWithBytes("", 0),
                                                  dataOf(garbage),
                                                  big,
                                                  arrayRoot,
                                                  colonOnly,
                                                  dataOf(std::string("screen mode id:i:2\n"))};
    for (const YSmartPtr<YData>& data : inputs) {
        YSmartPtr<RFBServerSettings> settings;
        YSmartPtr<YDictionary> heldBack;
        // Short inputs are shown as hex when a check fails; the one above a megabyte is only
        // called large.
        SCOPED_TRACE(data->length() < 64 ? halvane::test::hex(data->bytes(), data->length()) : "large");
        EXPECT_EQ(RDPFileImport::importData(str("E"), data, &settings, nullptr, &heldBack), -1);
        EXPECT_FALSE(settings);
        EXPECT_FALSE(heldBack);
    }
}

TEST_F(RDPFileImportTest, UnknownParametersLogTheKeyNeverTheText)
{
    // Must exist before the import starts, or the lines logged during it would be missed.
    halvane::test::LogCapture capture;
    importOK(dataOf(std::string("full address:s:H\nkdcproxyname:s:hunter2-secret\nsmart sizing:i:77\n")));
    EXPECT_TRUE(capture.contains("RDPFileImport", kYLogLevelDebug, "unknown parameter kdcproxyname"));
    EXPECT_TRUE(capture.contains("RDPFileImport", kYLogLevelDebug, "unknown parameter smart sizing"));
    // Searches all captured records, not just the two expected ones, since a value could also leak
    // through another message.
    for (const auto& record : capture.records()) {
        EXPECT_EQ(record.message.find("hunter2"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("77"), std::string::npos) << record.message;
    }
}

// The splitter gives -1 both for a missing port and for an invalid one, so "H" and "H:" look alike
// here; refusing the latter is the import's work. Text after a closing bracket that is not a port
// leaves the whole string as the host.
TEST_F(RDPFileImportTest, SplitHostPort)
{
    struct Case {
        const char* text;
        const char* host;
        int64_t port;
    } cases[] = {
        {"H", "H", -1},           {"H:3390", "H", 3390}, {"H:", "H", -1},         {"H:65535", "H", 65535},
        {"H:65536", "H", -1},     {"H:-1", "H", -1},     {"[::1]:22", "::1", 22}, {"[::1]", "::1", -1},
        {"[::1]x", "[::1]x", -1}, {"::1", "::1", -1},    {"a:b:c", "a:b:c", -1},  {"", "", -1},
    };
    for (const Case& c : cases) {
        YSmartPtr<YString> host;
        // Starts at a value that no case expects, so a -1 in the result proves that the splitter
        // wrote it.
        int64_t port = 0;
        RDPFileImport::splitHostPort(str(c.text), &host, &port);
        EXPECT_EQ(utf8(host), c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

} // namespace
