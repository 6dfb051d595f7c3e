/*
 * Checks the texts that HVKeyStrings gives for settings keys, result codes, and proxy and gateway
 * failures. Expected values are written out in English, so the tests rely on lookups returning the
 * source text. The key test compares the shared instance with the entry table, and the code tests
 * call the static description functions directly. Case tables drive most checks, with a trace or
 * message that names the failing row.
 */
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStringTable.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

using appservices::test::str;
using appservices::test::utf8;

namespace {

// Makes a null string printable and comparable, so a missing description fails as a readable
// mismatch and a table row can expect "(null)".
std::string text(const YString* value) { return value ? utf8(value) : std::string("(null)"); }

TEST(HVKeyStrings, EveryKeyHasItsTextAndOtherKeysShowThemselves)
{
    YSmartPtr<HVKeyStrings> strings = HVKeyStrings::sharedInstance();
    ASSERT_TRUE(strings);
    // Both calls must return the same object; a new instance each time would repeat the whole
    // table lookup.
    EXPECT_EQ(strings, HVKeyStrings::sharedInstance());
    std::set<std::string> keys;
    for (size_t i = 0; i < kHVKeyStringEntryCount; ++i)
        keys.insert(kHVKeyStringEntries[i].key);
    // The set counts distinct keys and the dictionary must hold as many, so no key was lost while
    // loading. Both numbers have to be changed together when a key is added or removed.
    EXPECT_EQ(keys.size(), 286u);
    EXPECT_EQ(strings->count(), 286);

    // Samples of plain keys, keys with a protocol prefix, language names, prompts and errors.
    // "notASettingsKey" is in no table row and has to come back as itself.
    const std::pair<const char*, const char*> cases[] = {
        {"promptPortRDP", "3389"},    {"port", "Port"},
        {"rdp.port", "Port"},         {"ssh.port", "Port"},
        {"ssh.username", ""},         {"amt.username", ""},
        {"ard.port", ""},             {"address", "Host"},
        {"de-DE", "German"},          {"apple", "Apple Screen Sharing"},
        {"errorServerHost", "Please enter server hostname or IP address"},
        {"kNetScannerKeyPromptIPMask", "address"},
        {"apple.qualityLevelBlackAndWhite", "Black & White"},
        {"notASettingsKey", "notASettingsKey"}, {"", ""},
    };
    for (const auto& [key, expected] : cases) {
        // The static function and the instance method must agree, since the first only finds an
        // instance and forwards to the second.
        EXPECT_EQ(text(HVKeyStrings::localizedStringForKey(str(key))), expected) << key;
        EXPECT_EQ(text(strings->stringForKey(str(key))), expected) << key;
    }
    EXPECT_EQ(strings->stringForKey(nullptr), nullptr);
}

TEST(HVKeyStrings, ErrorDescriptionsOfEveryFamilyAndTheirDetails)
{
    struct Case {
        int32_t code;
        const char* detail;
        const char* expected; // null: no description
    };
    // Rows with a detail show which codes use it: -1, -2003, -2050 and -3203 replace their text
    // with it, -3034 appends it, and -104 and 0 ignore it. Details such as "100%s %d" would come
    // out altered if they were ever treated as a format. The INT32_MIN and INT32_MAX rows check
    // that the number is printed in full with its sign.
    const Case cases[] = {
        {-1, nullptr, "Unknown error"},
        {-1, "socket closed", "socket closed"},
        {-2, nullptr, "Network timeout"},
        {-104, nullptr, "Connection refused"},
        {-104, "ECONNREFUSED", "Connection refused"},
        {-103, nullptr, "Connection is interrupted"},
        {-108, nullptr, "Connection interrupted"},
        {-109, nullptr, "Connection interrupted"},
        {-106, nullptr, "Connection error"},
        {-1502, nullptr, "Connection error"},
        {-130, nullptr, "Decoder internal error"},
        {-1002, nullptr, "Decoder internal error"},
        {-503, nullptr, "File or directory already exists"},
        {-605, nullptr, "No internet connection"},
        {-701, nullptr, "Proxy: invalid username or password"},
        {-1000, nullptr, "Unsupported color depth"},
        {-1503, nullptr, "You cannot control your own screen"},
        {-2003, nullptr, nullptr},
        {-2003, "server says no", "server says no"},
        {-2050, nullptr, "Authentication failed"},
        {-2050, "Wrong password", "Wrong password"},
        {-2050, "", "Authentication failed"},
        {-2050, "100%s %d", "100%s %d"},
        {-2056, nullptr, "Client busy"},
        {-2115, nullptr, "SSH private key is not set"},
        {-3011, nullptr, "Licensing failed"},
        {-3205, nullptr, "Licensing failed"},
        {-3034, nullptr, "RD Gateway RPC Error."},
        {-3034, "HTTP 403", "RD Gateway Error: HTTP 403"},
        {-3034, "%s%n", "RD Gateway Error: %s%n"},
        {-3102, nullptr, "RAIL: file not found"},
        {-3203, nullptr, "Unknown Microsoft Remote Desktop component error"},
        {-3203, "component 7", "component 7"},
        {-3210, nullptr, "Password must be changed"},
        {-10008, nullptr, "Wrong access code."},
        {-10135, nullptr, "Your session was disconnected by the user."},
        {-12003, nullptr, "SSL invalid self signed certificate."},
        {0, nullptr, "Unknown error 0"},
        {0, "detail", "Unknown error 0"},
        {-4, nullptr, "Unknown error -4"},
        {17, nullptr, "Unknown error 17"},
        {INT32_MIN, nullptr, "Unknown error -2147483648"},
        {INT32_MAX, nullptr, "Unknown error 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + (c.detail ? c.detail : "(none)"));
        // The temporary string made for the detail lives until the end of this statement, which is
        // long enough for the call. The result is read afterwards, so it must not depend on that
        // temporary.
        YSmartPtr<YString> got = HVKeyStrings::errorDescription(c.code, c.detail ? str(c.detail).get() : nullptr);
        // A null expectation is checked on the pointer itself, so a description that is present
        // but reads "(null)" could not pass for a missing one.
        if (c.expected)
            EXPECT_EQ(text(got), c.expected);
        else
            EXPECT_EQ(got, nullptr);
    }
    // Only the start and the end of this sentence are compared, which lets the article address
    // change without breaking the test. rfind with position 0 can match only at the very start, so
    // a result of 0 means "begins with".
    std::string update = text(HVKeyStrings::errorDescription(-3201, nullptr));
    EXPECT_EQ(update.rfind("You need to update Microsoft Remote Desktop Control to the latest version. Please go to "
                           "https://", 0),
              0u)
        << update;
    // " for details." is 13 characters long, so this takes exactly the tail of the sentence.
    EXPECT_EQ(update.substr(update.size() - 13), " for details.");
    // Here the address ends the text, so only the beginning is checked, including the line break
    // before "See".
    std::string capture = text(HVKeyStrings::errorDescription(-10133, nullptr));
    EXPECT_EQ(capture.rfind("Display capture failed to start on the remote Mac. Please check if Halvane Agent has "
                            "the sufficient permission.\nSee https://",
                            0),
              0u)
        << capture;
}

TEST(HVKeyStrings, AFailedProxyOrGatewayIsNamedWithItsReason)
{
    // The rows cover both proxy kinds and each of the three proxy codes. -700 appears twice
    // because its wording depends on the reason: with one the proxy refused the connection,
    // without one it did not answer as a proxy. The -104 row has a host and a reason, so its null
    // result can come only from the code being out of range.
    struct Case {
        int32_t code;
        const char* type;
        const char* reason;
        const char* expected;
    } cases[] = {
        {-700, "socks5", "connection not allowed by its rules",
         "The connection was refused by the SOCKS proxy 127.0.0.1:1080: connection not allowed by its rules."},
        {-700, "http", nullptr, "The connection failed at the HTTP proxy 127.0.0.1:1080: it did not answer as a proxy."},
        {-701, "socks", nullptr,
         "The connection was refused by the SOCKS proxy 127.0.0.1:1080: it did not accept the user name or password."},
        {-702, "socks", nullptr,
         "The connection was refused by the SOCKS proxy 127.0.0.1:1080: it accepts none of the offered ways to sign "
         "in."},
        {-104, "socks", "ignored", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        YSmartPtr<YString> got = HVKeyStrings::proxyFailureDescription(
            c.code, str(c.type).get(), str("127.0.0.1").get(), 1080, c.reason ? str(c.reason).get() : nullptr);
        // text turns a null result into "(null)", so the row without an expected sentence goes
        // through the same comparison as the others.
        EXPECT_EQ(text(got), c.expected ? c.expected : "(null)");
    }
    // The gateway sentence embeds the ordinary description of the code: -104 contributes
    // "Connection refused".
    EXPECT_EQ(text(HVKeyStrings::gatewayFailureDescription(-104, str("gw.test:8443").get())),
              "The RD gateway gw.test:8443 could not be reached: Connection refused.");
    // Without a gateway name there is nothing to put into the sentence, so the answer is null even
    // for a known code.
    EXPECT_EQ(HVKeyStrings::gatewayFailureDescription(-104, nullptr), nullptr);
}

TEST(HVKeyStrings, EveryListedCodeAnswersItsOwnText)
{
    // Codes that must have a description of their own, whether it comes from the switch or from
    // the table. A new code belongs here too, and if it shares its text with another one the count
    // at the end changes as well.
    const int32_t listed[] = {
    -1, -2, -8, -103, -104, -105, -106, -107, -108, -109, -111, -112,
    -130, -503, -601, -605, -700, -701, -702, -1000, -1001, -1002, -1500, -1501,
    -1502, -1503, -2000, -2001, -2002, -2003, -2006, -2007, -2009, -2050, -2051, -2052,
    -2053, -2054, -2055, -2056, -2057, -2071, -2072, -2073, -2105, -2106, -2107, -2108, -2109, -2110, -2111,
    -2112, -2113, -2114, -2115, -3001, -3002, -3003, -3004, -3005, -3006, -3007, -3008,
    -3009, -3010, -3011, -3012, -3013, -3014, -3030, -3031, -3032, -3033, -3034, -3035,
    -3036, -3100, -3102, -3200, -3201, -3202, -3203, -3204, -3205, -3206, -3207, -3208,
    -3209, -3210, -10001, -10002, -10003, -10004, -10005, -10008, -10010, -10014, -10052, -10053,
    -10054, -10055, -10100, -10102, -10109, -10110, -10117, -10119, -10121, -10122, -10124, -10127,
    -10129, -10131, -10132, -10133, -10135, -10140, -12000, -12001, -12002, -12003,
    };
    std::set<std::string> seen;
    for (int32_t code : listed) {
        SCOPED_TRACE(code);
        YSmartPtr<YString> got = HVKeyStrings::errorDescription(code, nullptr);
        // The one listed code that has no description without a detail; it is skipped before the
        // non-null check and adds nothing to the set.
        if (code == -2003) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_TRUE(got);
        // The numbered fallback would mean that the code is known to neither the switch nor the
        // table. -1 passes because its text is "Unknown error" without a number.
        EXPECT_NE(text(got), "Unknown error " + std::to_string(code));
        EXPECT_FALSE(text(got).empty());
        seen.insert(text(got));
    }
    // Only the pairs that share a text collapse.
    EXPECT_EQ(seen.size(), std::size(listed) - 1 - 4);
}

} // namespace
