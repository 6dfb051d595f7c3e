// The numbered application actions: each logs its "action: " line and reaches its target (the
// settings, the main window, the viewer of the focused session, the server list); numbers that
// no table lists do nothing; viewer actions without a focused session only log; the
// preferences open as advanced settings while Alt is held; the toolbar's view selector and the
// new-connection menu go through the same numbers.

#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVAdvancedSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

std::vector<std::string> gActionsWindowCalls;

class ActionsSettingsWindow : public HVAppSettingsWindowController {
public:
    static YObject* create() { return new ActionsSettingsWindow; }
    void showWithKeyMapperProfile(YString*) override { gActionsWindowCalls.push_back("preferences"); }
    void selectSSHTunnelsPane() override {}
    void selectRDGatewaysPane() override {}
    void cleanup() override {}
};

class ActionsAdvancedWindow : public HVAdvancedSettingsWindowController {
public:
    static YObject* create() { return new ActionsAdvancedWindow; }
    void showCentred() override { gActionsWindowCalls.push_back("advanced"); }
    void updateControls() override {}
};

// The settings windows are stand-ins from the start, before the settings controller is made.
class ActionsWindowsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        factory->registerClass(HVAppSettingsWindowController::kClassName, &ActionsSettingsWindow::create);
        factory->registerClass(HVAdvancedSettingsWindowController::kClassName, &ActionsAdvancedWindow::create);
    }
};
testing::Environment* const gActionsWindowsEnvironment = testing::AddGlobalTestEnvironment(new ActionsWindowsEnvironment);

class ActionsViewer : public HVViewerWithActions {
public:
    ActionsViewer() : HVViewerWithActions(nullptr) {}
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void activate() override {}
    void close() override {}
    void bringToFront() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override {}
    HVUIWindow* window() const override { return shownIn.get(); }
    void performAction(const YString* action, YObject* param) override
    {
        performed.push_back(std::string(YUTF8OrEmpty(action)) +
                            (YCastPtr<YString>(param) ? " " + std::string(YUTF8OrEmpty(YCastPtr<YString>(param))) : ""));
    }
    using HVViewerWithActions::performAction;
    std::vector<std::string> performed;
    YSmartPtr<HVUIWindow> shownIn;
};

class ActionsControllerTest : public MainWindowTest {
protected:
    // The actions controller is the process's: it finds the focused session on the shared
    // dispatcher.
    ActionsControllerTest() : MainWindowTest(UseSharedDispatcher{}) {}
    void SetUp() override
    {
        MainWindowTest::SetUp();
        actions = HVActionsController::instance();
        gActionsWindowCalls.clear();
    }
    void TearDown() override
    {
        fake_->modifierFlags = 0;
        if (focused) dispatcher_->setFocusedConnection(nullptr);
        YAppSettings::setIntForKey(app_, 0, YStr("mac.serverListMode"));
        YAppSettings::setIntForKey(app_, 2, YStr("mac.serversSortType"));
        YAppSettings::setBoolForKey(app_, true, YStr("mac.showScannerList"));
        YAppSettings::setBoolForKey(app_, true, YStr("isShowingOSColumn"));
        MainWindowTest::TearDown();
    }
    // A session record with the viewer, focused.
    void focusViewer()
    {
        YSmartPtr<HVCommonSettings> entry = storedEntry("Focused");
        focused = YMake<HVConnection>(YMake<HVServerConnection>(nullptr, nullptr, entry.get(), list()).get(), nullptr, 0);
        focused->setViewer(viewer);
        dispatcher_->setFocusedConnection(focused);
    }
    HVMainWindowControllerCocoa* cocoa() { return window() ? controller_->bridge()->windowController() : nullptr; }

    YSmartPtr<HVActionsController> actions;
    YSmartPtr<ActionsViewer> viewer = YMake<ActionsViewer>();
    YSmartPtr<HVConnection> focused;
};

} // namespace

TEST_F(ActionsControllerTest, ViewerActionsReachTheFocusedViewerOrOnlyLog)
{
    const struct {
        int32_t identifier;
        const char* log;
        const char* performed;
    } rows[] = {{501, "control mode.", "controlMode"},
                {502, "observe mode.", "observeMode"},
                {511, "zoom to fit.", "zoomFit"},
                {512, "zoom actual.", "zoomActual"},
                {527, "send Force Quit sequence.", "forceQuitSequenceSend"},
                {528, "lock screen.", "screenLock"},
                {529, "unlock screen.", "screenUnlock"},
                {541, "set HostOS to macOS.", "serverOSSet macosx"},
                {544, "set HostOS to Other.", "serverOSSet other"},
                {547, "send Ctrl+Alt+Del sequence.", "cadSequenceSend"},
                {551, "enable automatic clipboard sync.", "clipboardAutosyncEnable"},
                {552, "disable automatic clipboard sync.", "clipboardAutosyncDisable"},
                {561, "set RDP scale to AUTO.", "scaleSet rdp.desktopScaleProfileAuto"},
                {566, "set RDP scale to 200.", "scaleSet rdp.desktopScaleProfile200"},
                {597, "take screenshot.", "screenshot"},
                {598, "show connection info.", "connectionInfoShow"},
                {599, "hide connection info.", "connectionInfoHide"},
                {310, "send clipboard.", "clipboardSend"},
                {311, "get clipboard.", "clipboardGet"}};
    LogCapture log;
    for (const auto& row : rows) actions->performMenuAction(row.identifier);
    EXPECT_TRUE(viewer->performed.empty());
    for (const auto& row : rows)
        EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, std::string("action: ") + row.log)) << row.identifier;

    focusViewer();
    ASSERT_EQ(HVActionsController::focusedViewer().get(), viewer.get());
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        actions->performMenuAction(row.identifier);
        expected.push_back(row.performed);
    }
    EXPECT_EQ(viewer->performed, expected);
    actions->selectDisplay(2);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: set Apple Display index to 2."));
    EXPECT_EQ(viewer->performed.back(), "displaySelect");
}

// An item of a viewer window's menu comes after the session's focus went (the open menu holds
// the keyboard; with autofocus the pointer left the view for the menu bar): it reaches the
// viewer of that window while the window is key, and no viewer once another window is.
TEST_F(ActionsControllerTest, ViewerActionsWithoutAFocusedSessionReachTheKeyWindowsViewer)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Unfocused");
    auto record = YMake<HVConnection>(YMake<HVServerConnection>(nullptr, nullptr, entry.get(), list()).get(), nullptr, 0);
    record->setViewer(viewer);
    dispatcher_->connections()->addObject(record.get());
    viewer->shownIn = YMake<HVUIWindow>(YRect{100, 100, 400, 300});
    auto other = YMake<HVUIWindow>(YRect{150, 150, 300, 200});
    viewer->shownIn->makeKeyAndOrderFront();
    EXPECT_EQ(dispatcher_->focusedConnection(), nullptr);
    EXPECT_EQ(HVActionsController::focusedViewer().get(), viewer.get());
    actions->performMenuAction(562);
    actions->performMenuAction(547);
    EXPECT_EQ(viewer->performed, (std::vector<std::string>{"scaleSet rdp.desktopScaleProfile100", "cadSequenceSend"}));

    other->makeKeyAndOrderFront();
    actions->performMenuAction(563);
    EXPECT_EQ(viewer->performed.size(), 2u);
    EXPECT_EQ(HVActionsController::focusedViewer().get(), nullptr);
    other->orderOut();
    viewer->shownIn->orderOut();
    dispatcher_->connections()->removeObject(record.get());
}

// A mode chosen from the View menu or the view selector reaches the open window: the settings
// notification goes through the application shell to the main window, which shows the mode.
TEST_F(ActionsControllerTest, AViewModeChosenReachesTheOpenWindow)
{
    ASSERT_TRUE(window());
    HVServerListViewController* list = window()->serverListController();
    ASSERT_TRUE(list);
    for (const auto& [identifier, mode] : {std::pair{401, 1}, std::pair{402, 2}, std::pair{413, 0}}) {
        actions->performMenuAction(identifier);
        EXPECT_EQ(list->viewMode(), mode) << identifier;
    }
}

TEST_F(ActionsControllerTest, ViewActionsStoreTheirSettingsAndTheColumnsTurnOver)
{
    ASSERT_TRUE(window());
    LogCapture log;
    const struct {
        int32_t identifier;
        const char* key;
        int32_t value;
    } rows[] = {{401, "mac.serverListMode", 1}, {402, "mac.serverListMode", 2}, {413, "mac.serverListMode", 0},
                {404, "mac.serversSortType", 1}, {414, "mac.serversSortType", 3}, {415, "mac.serversSortType", 4},
                {403, "mac.serversSortType", 0}, {405, "mac.serversSortType", 2}, {407, "mac.showScannerList", 0},
                {406, "mac.showScannerList", 1}};
    for (const auto& row : rows) {
        actions->performMenuAction(row.identifier);
        EXPECT_EQ(YAppSettings::intForKey(app_, YStr(row.key).get()), row.value) << row.identifier;
    }
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: list mode."));
    // The OS sort logs without the prefix.
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "sort by OS."));
    EXPECT_FALSE(log.contains("Actions", kYLogLevelInfo, "action: sort by OS."));

    YAppSettings::setBoolForKey(app_, true, YStr("isShowingOSColumn"));
    actions->performMenuAction(421);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: show OS column: 0"));
    EXPECT_FALSE(YAppSettings::boolForKey(app_, YStr("isShowingOSColumn").get()));
    actions->performMenuAction(421);
    EXPECT_TRUE(YAppSettings::boolForKey(app_, YStr("isShowingOSColumn").get()));

    // Bringing the list forward changes no setting.
    const int32_t mode = YAppSettings::intForKey(app_, YStr("mac.serverListMode").get());
    actions->performMenuAction(412);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: show server list."));
    EXPECT_EQ(YAppSettings::intForKey(app_, YStr("mac.serverListMode").get()), mode);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(ActionsControllerTest, UnlistedNumbersDoNothingAndLogNothing)
{
    LogCapture log;
    for (int32_t identifier : {109, 409, 9999, 0, -1, 500})
        actions->performMenuAction(identifier);
    for (const LogRecord& record : log.records()) EXPECT_NE(record.tag, "Actions") << record.message;
}

TEST_F(ActionsControllerTest, PreferencesOpenAsAdvancedSettingsWhileAltIsHeld)
{
    actions->performMenuAction(103);
    fake_->modifierFlags = kHVEventModifierOption;
    actions->performMenuAction(103);
    EXPECT_EQ(gActionsWindowCalls, (std::vector<std::string>{"preferences", "advanced"}));
}

TEST_F(ActionsControllerTest, ThePreferencesReachTheResetThroughTheSettingsShell)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    auto* settings = YCastPtr<RFBServerSettings>(entry.get());
    ASSERT_TRUE(settings);
    settings->setSSHTunnelPassword(YStr("secret").get());
    ASSERT_EQ(settings->saveCredentials(), kYResultOK);
    YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(YClassFactory::sharedFactory());
    ASSERT_NE(shell, nullptr);
    LogCapture log;
    shell->performMenuAction(10000);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: reset stored passwords."));
    YSmartPtr<RFBServerSettings> reread = YCast<RFBServerSettings>(list()->storedServerWithUID(entry->serverUid()).get());
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->storedCredentials(reread->serverUid()));
}

TEST_F(ActionsControllerTest, TheResetForgetsEveryCredentialAndFileActionsNeedNoSession)
{
    YSmartPtr<HVCommonSettings> entry = storedEntry("Desk");
    auto* settings = YCastPtr<RFBServerSettings>(entry.get());
    ASSERT_TRUE(settings);
    settings->setSSHTunnelPassword(YStr("secret").get());
    ASSERT_EQ(settings->saveCredentials(), kYResultOK);
    LogCapture log;
    actions->performMenuAction(10000);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: reset stored passwords."));
    YSmartPtr<HVCommonSettings> stored = list()->storedServerWithUID(entry->serverUid());
    YSmartPtr<RFBServerSettings> reread = YCast<RFBServerSettings>(stored.get());
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->storedCredentials(reread->serverUid()));

    // A new group comes without any session.
    const uint64_t before = list()->scanners()->count();
    actions->performMenuAction(203);
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: new category."));
    EXPECT_GE(list()->scanners()->count(), before);
}

TEST_F(ActionsControllerTest, TheViewSelectorAndTheNewConnectionMenuGoThroughTheNumbers)
{
    ASSERT_TRUE(window());
    LogCapture log;
    HVSegmentedControl* selector = cocoa()->viewModeControl();
    ASSERT_TRUE(selector->performClickOnSegment(1));
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: list mode."));
    EXPECT_EQ(serverList()->viewMode(), 1);
    ASSERT_TRUE(selector->performClickOnSegment(0));
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: table mode."));

    YSmartPtr<HVMenu> menu = HVNewConnectionMenu::newConnectionMenu();
    EXPECT_TRUE(HVNewConnectionMenu::performItemAction(controller_, menu->items()[2].get()));
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: new VESK server."));
    ASSERT_EQ(openEditorCount(), 1u);
    HVServerSettingsController* editor = openEditor();
    EXPECT_EQ(utf8(editor->settings()->connectionType().get()), "connectionTypeHVP");
    finishEditor(false);
    YSmartPtr<HVMenuItem> stray = YMake<HVMenuItem>(YStr("Stray").get(), HVNewConnectionMenu::kAction, "");
    stray->setTag(3);
    EXPECT_FALSE(HVNewConnectionMenu::performItemAction(controller_, stray));
}
