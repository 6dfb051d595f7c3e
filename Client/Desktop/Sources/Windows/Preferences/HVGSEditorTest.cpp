// The cloud server editor on the recording toolkit, over a server list whose cloud session uses
// the address a case gives: which radio it opens on and what the field shows, which texts let OK
// through, what OK stores, and the network pane's name of the service in use.

#include "Client/Desktop/Sources/Windows/Preferences/HVGSEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace halvane::test::preferences;

namespace {

class GSEditorTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        list = makeTestServerList(std::filesystem::path(halvane::test::testHome()) / "gs-list",
                                  YMake<halvane::test::RecordingKeychain>().get());
        session = YMake<HVGSConnection>();
        list->setCloudConnection(session.get());
        prefs->setServerList(list.get());
    }
    void TearDown() override
    {
        store()->removeObjectForKey(YStr("gsURL").get());
        PreferencesTest::TearDown();
        list = nullptr;
    }
    void useAddress(const char* address)
    {
        ASSERT_EQ(session->setServiceURL(YURL::URLWithString(YStr(address).get()).get(), YStr("com.halvane.test").get(),
                                         YStr("hv-m").get(), YStr("1.0").get(), 0, nullptr),
                  0)
            << address;
    }
    HVGSEditor* openEditor()
    {
        prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kNetwork);
        prefs->syncPane().m_gsSetButton->performClick();
        return prefs->gsEditor();
    }

    YSmartPtr<HVServerList> list;
    YSmartPtr<HVGSConnection> session;
};

} // namespace

TEST_F(GSEditorTest, TheEditorOpensOnTheServiceInUseWithoutTheDefaultPort)
{
    struct Case {
        const char* current;
        bool standard;
        const char* field;
        const char* pane;
    } cases[] = {
        {"https://cloud.halvane.invalid:443", true, "", "Halvane Cloud"},
        {"https://cloud.halvane.invalid", true, "", "Halvane Cloud"},
        {"https://gs.example.test:8080", false, "https://gs.example.test:8080", "Custom"},
        {"https://gs.example.test:443", false, "https://gs.example.test", "Custom"},
        {"https://gs.example.test:443/api", false, "https://gs.example.test/api", "Custom"},
    };
    for (const Case& c : cases) {
        useAddress(c.current);
        prefs->updateControlsState();
        EXPECT_EQ(utf8(prefs->syncPane().m_gsCurrentLabel->stringValue()), c.pane) << c.current;
        HVGSEditor* editor = openEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(utf8(editor->titleLabel()->stringValue()), "Halvane Gateway");
        EXPECT_EQ(editor->standardButton()->state(), c.standard) << c.current;
        EXPECT_EQ(editor->customButton()->state(), !c.standard) << c.current;
        EXPECT_EQ(editor->gsURLField()->isEnabled(), !c.standard) << c.current;
        EXPECT_EQ(utf8(editor->gsURLField()->stringValue()), c.field) << c.current;
        EXPECT_TRUE(editor->okButton()->isEnabled()) << c.current;
        editor->cancelButton()->performClick();
        EXPECT_EQ(prefs->gsEditor(), nullptr);
        EXPECT_FALSE(stored("gsURL")) << c.current;
    }
}

TEST_F(GSEditorTest, OnlyAnHttpOrHttpsAddressOrTheBuiltInServiceLetsOKThrough)
{
    useAddress("https://gs.example.test:8080");
    HVGSEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"ftp://gs.example.test", false},   {"http://gs.example.test", true}, {"  https://gs.example.test:9000 \n", true},
        {"gs.example.test", false},         {"", false},                      {"https://", false},
        {"HTTP://gs.example.test", false},
    };
    for (const Case& c : cases) {
        editor->gsURLField()->userDidEdit(YStr(c.text).get());
        EXPECT_EQ(editor->okButton()->isEnabled(), c.ok) << c.text;
    }
    // Return goes to OK only when it is enabled; otherwise the field keeps it.
    EXPECT_FALSE(editor->gsURLField()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(prefs->gsEditor(), editor);
    // The built-in service ignores the field.
    editor->gsURLField()->userDidEdit(YStr("ftp://gs.example.test").get());
    EXPECT_TRUE(editor->standardButton()->performClick());
    EXPECT_TRUE(editor->okButton()->isEnabled());
    EXPECT_FALSE(editor->gsURLField()->isEnabled());
    EXPECT_FALSE(editor->customButton()->state());
    EXPECT_TRUE(editor->customButton()->performClick());
    EXPECT_TRUE(editor->gsURLField()->isEnabled());
    EXPECT_FALSE(editor->okButton()->isEnabled());
    EXPECT_TRUE(editor->gsURLField()->doCommandBySelector("cancelOperation:"));
    EXPECT_EQ(prefs->gsEditor(), nullptr);
    EXPECT_FALSE(stored("gsURL"));
}

TEST_F(GSEditorTest, OKStoresTheTrimmedAddressOrTheBuiltInOne)
{
    useAddress("https://gs.example.test:8080");
    HVGSEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->gsURLField()->userDidEdit(YStr("  http://gs.example.test:8081 ").get());
    EXPECT_TRUE(editor->gsURLField()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(prefs->gsEditor(), nullptr);
    EXPECT_EQ(utf8(YCastPtr<YString>(stored("gsURL").get())), "http://gs.example.test:8081");
    EXPECT_EQ(utf8(list->cloudServerURL()), "http://gs.example.test:8081");

    // The built-in address is stored even when it is already.
    store()->setObjectForKey(YStr(kHVDefaultGSURL).get(), YStr("gsURL").get());
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->standardButton()->performClick());
    EXPECT_TRUE(editor->okButton()->performClick());
    EXPECT_EQ(utf8(YCastPtr<YString>(stored("gsURL").get())), kHVDefaultGSURL);
    EXPECT_EQ(utf8(list->cloudServerURL()), kHVDefaultGSURL);
}
