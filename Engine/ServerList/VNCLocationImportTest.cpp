/*
 * Feeds generated property lists to the import and checks the settings that come back, or that
 * none do. The lists are written by Python's plistlib, so the parser meets real XML rather than
 * hand-typed samples. A null server list is passed throughout, and each call starts with an empty
 * settings pointer.
 */
#include "Engine/ServerList/VNCLocationImport.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace server_list_test;

namespace {

// An XML property list that Python's plistlib writes from the literal.
YSmartPtr<YData> plist(const std::string& literal)
{
    // Hex keeps the document's bytes intact through the text output; the line end that print adds
    // is trimmed off.
    std::string script =
        "import plistlib\nprint(plistlib.dumps(" + literal + ", fmt=plistlib.FMT_XML).hex())\n";
    std::vector<uint8_t> bytes =
        halvane::test::fromHex(halvane::test::trimmed(halvane::test::runPython(script, {})));
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(bytes.empty()) << literal;
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

class VNCLocationImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        TestScreenSettings::registerOnce();
    }
};

TEST_F(VNCLocationImportTest, HostAndPortOfTheURL)
{
    struct Case {
        const char* literal;
        const char* host;
        int64_t port;
    } cases[] = {
        {R"({"URL": "vnc://desk.example.test:5901", "Other": 1})", "desk.example.test", 5901},
        {R"({"URL": "vnc://desk.example.test"})", "desk.example.test", 5900},
        {R"({"URL": "vnc://[::1]:5902"})", "::1", 5902},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        YSmartPtr<RFBServerSettings> settings;
        ASSERT_EQ(VNCLocationImport::importData(str("Desk"), plist(c.literal), nullptr, &settings), 0);
        ASSERT_TRUE(settings);
        EXPECT_EQ(utf8(settings->stringForKey(str("connectionType"))), "connectionTypeVNC");
        EXPECT_EQ(utf8(settings->name()), "Desk");
        // The bracketed [::1] of the URL is stored as ::1.
        EXPECT_EQ(utf8(settings->address()), c.host);
        EXPECT_EQ(settings->port(), c.port);
        EXPECT_FALSE(settings->credentialStore());
    }
}

TEST_F(VNCLocationImportTest, UnusableDataCreatesNothing)
{
    // One byte over the limit. With a valid list in front and spaces behind, which XML allows
    // after the root element, nothing but the size check refuses it.
    YSmartPtr<YMutableData> big = YMutableData::dataWithLength(VNCLocationImport::kMaxFileSize + 1);
    memset(big->mutableBytes(), ' ', big->length());
    YSmartPtr<YData> valid = plist(R"({"URL": "vnc://h"})");
    memcpy(big->mutableBytes(), valid->bytes(), valid->length());
    const std::vector<YSmartPtr<YData>> inputs = {
        YData::dataWithBytes("", 0),
        YData::dataWithBytes("\x00\xff<plist>", 9),
        big,
        plist(R"(["vnc://h"])"),
        plist(R"({"URL": 5900})"),
        plist(R"({"URL": "not a url"})"),
        plist(R"({"URL": "vnc://h:99999"})"),
        plist(R"({"url": "vnc://h"})"),
    };
    for (const YSmartPtr<YData>& data : inputs) {
        // Fresh for each input, so a pointer set by one case cannot cause a failure in the next.
        YSmartPtr<RFBServerSettings> settings;
        EXPECT_EQ(VNCLocationImport::importData(str("E"), data, nullptr, &settings), -1)
            << std::string(static_cast<const char*>(data->bytes()), std::min<uint64_t>(data->length(), 300));
        EXPECT_FALSE(settings);
    }
}

} // namespace
