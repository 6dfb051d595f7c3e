// The settings controller and its bridge with the real sheet on the recording toolkit: Save ends
// with 1 and Escape or Cancel with 0, the delegate hearing it on a later pass of the main loop
// once the sheet is off screen; a cancelled edit leaves the stored entry as it was on disk and in
// the list, while a saved one reaches the disk (read back with plistlib); a controller without a
// delegate; the log lines of both objects' lives.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/ServerSettingsTestSupport.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace halvane::test::serversettings;

namespace {

class ServerSettingsControllerTest : public ServerSettingsTest {
protected:
    static HVEvent key(int32_t code, uint32_t flags = 0)
    {
        HVEvent event;
        event.type = kHVEventKeyDown;
        event.keyCode = code;
        event.modifierFlags = flags;
        return event;
    }
    // The stored file of the entry, read by plistlib: its "name".
    std::string nameOnDisk(const YString* uid)
    {
        for (const auto& file : std::filesystem::recursive_directory_iterator(halvane::test::testHome())) {
            const std::string path = file.path().string();
            if (!file.is_regular_file() || path.find(uid->UTF8String()) == std::string::npos ||
                path.find("/servers/") == std::string::npos)
                continue;
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return halvane::test::trimmed(halvane::test::runPython(
                "import plistlib, sys; d = plistlib.loads(open(sys.argv[1], \"rb\").read()); print(d.get(\"name\"))", bytes));
        }
        return "<no file>";
    }
};

TEST_F(ServerSettingsControllerTest, SaveEndsWithOneEscapeAndCancelWithZeroAndTheDelegateHearsOnceTheSheetIsGone)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC");
    struct Case {
        const char* how;
        bool saved;
    } cases[] = {{"save", true},   {"escape", false}, {"cancel", false},
                 {"return", true}, {"enter", true},   {"field return", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        YSmartPtr<HVServerSettingsSheet> shown(open(settings, false));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        const size_t before = delegate->results.size();
        const std::string how = c.how;
        if (how == "save")
            shown->views().saveButton()->performClick();
        else if (how == "cancel")
            shown->views().cancelButton()->performClick();
        else if (how == "escape") shown->contentView()->keyDown(key(53));
        else if (how == "field return") EXPECT_TRUE(field("name")->doCommandBySelector("insertNewline:"));
        else shown->contentView()->keyDown(key(how == "return" ? 36 : 76));
        EXPECT_FALSE(shown->isVisible());
        EXPECT_FALSE(parent->attachedSheet());
        // Not yet: the result comes on a later pass of the main loop.
        EXPECT_EQ(delegate->results.size(), before);
        ASSERT_TRUE(waitForResult(before + 1));
        EXPECT_EQ(delegate->results.back(), c.saved);
        EXPECT_FALSE(delegate->sheetWasShown);
        EXPECT_EQ(delegate->last, controller.get());
    }
    // A key with a modifier ends nothing.
    HVServerSettingsSheet* shown = open(settings, false);
    shown->contentView()->keyDown(key(36, 1u << 20));
    shown->contentView()->keyDown(key(53, 1u << 18));
    EXPECT_TRUE(parent->attachedSheet());
}

TEST_F(ServerSettingsControllerTest, ACancelledEditLeavesTheStoredEntryAsItWasAndASavedOneIsWritten)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    YSmartPtr<RFBServerSettings> made = entry("connectionTypeVNC", "Desk");
    list()->saveServer(made);
    YSmartPtr<YString> uid = made->serverUid();
    YSmartPtr<HVCommonSettings> stored = list()->storedServerWithUID(uid.get());
    ASSERT_EQ(nameOnDisk(uid.get()), "Desk");

    HVServerSettingsSheet* shown = open(stored, false);
    type(field("name"), "Renamed");
    EXPECT_EQ(utf8(controller->settings()->name().get()), "Renamed");
    shown->cancel();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(utf8(list()->storedServerWithUID(uid.get())->name().get()), "Desk");
    EXPECT_EQ(nameOnDisk(uid.get()), "Desk");

    // The delegate stores the saved copy, as the main window does.
    shown = open(list()->storedServerWithUID(uid.get()), false);
    type(field("name"), "Renamed");
    shown->save();
    ASSERT_TRUE(waitForResult(2));
    ASSERT_TRUE(delegate->results.back());
    list()->saveServer(controller->settings());
    EXPECT_EQ(utf8(list()->storedServerWithUID(uid.get())->name().get()), "Renamed");
    EXPECT_EQ(nameOnDisk(uid.get()), "Renamed");
}

TEST_F(ServerSettingsControllerTest, WithoutADelegateTheSheetEndsAndTheLivesAreLogged)
{
    halvane::test::LogCapture log;
    {
        YSmartPtr<HVServerSettingsController> alone =
            YMake<HVServerSettingsController>(entry("connectionTypeRDP").get(), true, true, nullptr);
        EXPECT_TRUE(alone->isNew());
        EXPECT_TRUE(alone->bridge()->selectSecurityTab);
        EXPECT_EQ(alone->bridge()->settings.get(), alone->settings());
        EXPECT_EQ(alone->showSheet(parent.get()), 0);
        ASSERT_TRUE(sheet());
        sheet()->cancel();
        EXPECT_FALSE(sheet());
        halvane::test::pumpPending();
    }
    EXPECT_TRUE(log.contains("SrvSettingsCtrl", kYLogLevelDebug, "ctor {"));
    EXPECT_TRUE(log.contains("SrvSettingsCtrl", kYLogLevelDebug, "}, isNew 1."));
    EXPECT_TRUE(log.contains("SrvSettingsCtrl", kYLogLevelDebug, "dtor {"));
    EXPECT_TRUE(log.contains("SrvSettingsBridge", kYLogLevelDebug, "destructor {"));
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelDebug, "destructor {"));
}

} // namespace
