// The main menu: its numbered items, the start-up set disabled until the main window is ready,
// the export item following the stored entries, the Window menu following the key window, the
// window-title items storing their setting, the View menu's full-screen item, the Account menu's
// states, the recent connections, the new-connection menu's numbers and the project pages.

#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/RecordingXdgOpen.h"

#include <algorithm>

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

class MenuControllerTest : public MainWindowTest {
protected:
    // The menus are the process's: they read the recent connections and sessions from the shared
    // dispatcher.
    MenuControllerTest() : MainWindowTest(UseSharedDispatcher{}) {}

    void SetUp() override
    {
        MainWindowTest::SetUp();
        menu = HVCocoaMenuController::shared();
    }
    void TearDown() override
    {
        YAppSettings::setBoolForKey(app_, false, YStr("mac.showMainWindowTitle"));
        MainWindowTest::TearDown();
    }
    HVMenuItem* item(int64_t top, int64_t tag)
    {
        HVMenu* inside = menu->submenu(top);
        return inside ? inside->itemWithTag(tag) : nullptr;
    }
    bool enabled(int64_t top, int64_t tag) { return item(top, tag) && !item(top, tag)->action().empty(); }
    std::vector<std::string> lines(int64_t top) { return HVFakeBackend::describe(menu->submenu(top)); }

    YSmartPtr<HVCocoaMenuController> menu;
};

class SettingsChangeCounter : public YObject {
public:
    void changed(YNotification*) { ++count; }
    int count = 0;
};

} // namespace

TEST_F(MenuControllerTest, TheMenusHoldTheirNumberedItemsUnderTheirTitles)
{
    // Laid out as Linux desktops lay a program's menus: none named after the program.
    std::vector<std::string> titles;
    for (const YSmartPtr<HVMenuItem>& top : menu->menu()->items()) titles.push_back(utf8(top->title()));
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Actions", "Window", "Account", "Help"}));
    const struct {
        int64_t top;
        int64_t tag;
        const char* title;
    } rows[] = {{HVCocoaMenuController::kHelp, 101, "About Halvane"},
                {HVCocoaMenuController::kEdit, 103, "Preferences..."},
                {HVCocoaMenuController::kFile, 108, "Quit Halvane"},
                {HVCocoaMenuController::kHelp, 123, "Check for Updates..."},
                {HVCocoaMenuController::kFile, 200, "New Connection"},
                {HVCocoaMenuController::kFile, 203, "New Group..."},
                {HVCocoaMenuController::kFile, 208, "Export Halvane computers..."},
                {HVCocoaMenuController::kFile, 260, "Play recording..."},
                {HVCocoaMenuController::kFile, 20000, "Recent Connections"},
                {HVCocoaMenuController::kEdit, 306, "Rename Group"},
                {HVCocoaMenuController::kEdit, 307, "Edit Computer..."},
                {HVCocoaMenuController::kEdit, 308, "Rename Computer"},
                {HVCocoaMenuController::kWindow, 412, "Computer List"},
                {HVCocoaMenuController::kWindow, 411, "File Transfers"},
                {HVCocoaMenuController::kWindow, 573, "Show Window Title"},
                {HVCocoaMenuController::kAccount, 111, "Log in"},
                {HVCocoaMenuController::kAccount, 113, "Open Hub"},
                {HVCocoaMenuController::kHelp, 1, "Halvane Help"},
                {HVCocoaMenuController::kHelp, 3, "Follow @ymbrel"}};
    for (const auto& row : rows) {
        ASSERT_TRUE(item(row.top, row.tag)) << row.tag;
        EXPECT_EQ(utf8(item(row.top, row.tag)->title()), row.title);
    }
    EXPECT_EQ(HVFakeBackend::describe(item(HVCocoaMenuController::kFile, 200)->submenu()),
              (std::vector<std::string>{"VNC", "RDP", "VESK"}));
    // Quit (Ctrl+Q) ends the File menu, Preferences the Edit menu, About the Help menu.
    const auto last = [this](int64_t top) { return menu->submenu(top)->items().back().get(); };
    EXPECT_EQ(last(HVCocoaMenuController::kFile)->tag(), 108);
    EXPECT_EQ(last(HVCocoaMenuController::kFile)->keyEquivalent(), "q");
    EXPECT_EQ(last(HVCocoaMenuController::kEdit)->tag(), 103);
    EXPECT_EQ(last(HVCocoaMenuController::kHelp)->tag(), 101);
    // The services and hiding items, Zoom and Bring All to Front have no counterpart here.
    for (int64_t top = HVCocoaMenuController::kFile; top <= HVCocoaMenuController::kHelp; ++top)
        for (int64_t tag : {104, 105, 106, 107}) EXPECT_FALSE(menu->submenu(top)->itemWithTag(tag)) << tag;
    for (int64_t tag : {2, 3}) EXPECT_FALSE(menu->submenu(HVCocoaMenuController::kWindow)->itemWithTag(tag)) << tag;
}

TEST_F(MenuControllerTest, TheStartUpSetWaitsForTheMainWindowAndTheClipboardItemsForASession)
{
    menu->disableMenuItemsAtStartup();
    const int64_t app = HVCocoaMenuController::kEdit, edit = HVCocoaMenuController::kEdit,
                  windows = HVCocoaMenuController::kWindow;
    EXPECT_FALSE(enabled(app, 103));
    EXPECT_FALSE(enabled(edit, 306));
    EXPECT_FALSE(enabled(edit, 310));
    EXPECT_FALSE(enabled(edit, 311));
    for (int64_t tag : {411, 412, 425}) EXPECT_FALSE(enabled(windows, tag)) << tag;
    for (int64_t top : {HVCocoaMenuController::kFile, HVCocoaMenuController::kView, HVCocoaMenuController::kActions})
        EXPECT_FALSE(menu->menu()->items()[size_t(top)]->isEnabled()) << top;

    // The main window, once set up, enables them again, but not the clipboard items.
    controller_->terminate();
    controller_->reopen();
    ASSERT_TRUE(window());
    EXPECT_TRUE(enabled(app, 103));
    // All Computers is chosen: there is no group to rename.
    EXPECT_FALSE(enabled(edit, 306));
    for (int64_t tag : {411, 412, 425}) EXPECT_TRUE(enabled(windows, tag)) << tag;
    for (int64_t top : {HVCocoaMenuController::kFile, HVCocoaMenuController::kView, HVCocoaMenuController::kActions})
        EXPECT_TRUE(menu->menu()->items()[size_t(top)]->isEnabled()) << top;
    EXPECT_FALSE(enabled(edit, 310));
    EXPECT_FALSE(enabled(edit, 311));

    // Export needs a stored entry; the bridge refreshes it from the neutral side.
    YSmartPtr<HVCocoaMenuBridge> bridge = HVCocoaMenuBridge::instance();
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->cast(MCancellable::kClassName));
    bridge->updateControls();
    EXPECT_FALSE(enabled(HVCocoaMenuController::kFile, 208));
    storedEntry("Desk");
    bridge->updateControls();
    EXPECT_TRUE(enabled(HVCocoaMenuController::kFile, 208));
}

TEST_F(MenuControllerTest, TheListsEditItemsAreEnabledExactlyWhenTheyCanAct)
{
    const int64_t edit = HVCocoaMenuController::kEdit;
    const auto states = [&] { return std::vector<bool>{enabled(edit, 307), enabled(edit, 308), enabled(edit, 306)}; };
    ASSERT_TRUE(window());
    // An empty list: no computer to edit or rename, All Computers no group to rename.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
    YSmartPtr<HVNetScanner> office = group("Office");
    YSmartPtr<HVCommonSettings> desk = storedEntry("Desk", {office->uid().get()});
    YSmartPtr<HVCommonSettings> lab = storedEntry("Lab", {office->uid().get()});
    show(office);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    serverList()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
    // Two computers: neither item knows which to take.
    YSmartPtr<YMutableArray> both = YMutableArray::array();
    both->addObject(desk->serverUid().get());
    both->addObject(lab->serverUid().get());
    serverList()->selectServers(both);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
    // The grid edits but renames nothing in place.
    serverList()->selectServers(YArray::arrayWithObject(desk->serverUid().get()).get());
    serverList()->setViewMode(2);
    window()->updateControlStates();
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true}));
    serverList()->setViewMode(0);
}

TEST_F(MenuControllerTest, LogOutAndOpenHubHideUntilSignedIn)
{
    const int64_t account = HVCocoaMenuController::kAccount;
    for (int64_t tag : {112, 113}) EXPECT_TRUE(item(account, tag)->isHidden()) << tag;
    EXPECT_FALSE(item(account, 111)->isHidden());
}

TEST_F(MenuControllerTest, TheWindowMenuFollowsTheKeyWindow)
{
    const int64_t windows = HVCocoaMenuController::kWindow;
    ASSERT_TRUE(window());
    menu->updateWindowControls(window());
    // The main window's title is hidden by default: "Show Window Title", enabled.
    EXPECT_FALSE(item(windows, 573)->isHidden());
    EXPECT_TRUE(item(windows, 574)->isHidden());
    EXPECT_TRUE(enabled(windows, 573));
    EXPECT_TRUE(item(windows, 571)->isHidden());
    EXPECT_TRUE(item(windows, 572)->isHidden());

    // A viewer window with its toolbar shown offers to hide the toolbar only.
    YSmartPtr<HVUIWindow> viewer = YMake<HVUIWindow>(YRect{0, 0, 640, 480});
    YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("HVToolbar");
    viewer->setToolbar(toolbar);
    viewer->makeKeyAndOrderFront();
    // The toolkit tells the window it became key; the menus hear of it.
    viewer->userKeyChanged(true);
    EXPECT_TRUE(item(windows, 571)->isHidden());
    EXPECT_FALSE(item(windows, 572)->isHidden());
    HVMenu::performItemAction(item(windows, 572), nullptr);
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(item(windows, 571)->isHidden());

    // Its toolbar is not the user's to customise: "Customize Toolbar..." shows, greyed.
    EXPECT_FALSE(item(windows, 575)->isHidden());
    EXPECT_FALSE(enabled(windows, 575));

    // A plain window hides them all and disables the title items.
    YSmartPtr<HVUIWindow> plain = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    menu->updateWindowControls(plain);
    for (int64_t tag : {571, 572, 575, 5667}) EXPECT_TRUE(item(windows, tag)->isHidden()) << tag;
    EXPECT_FALSE(enabled(windows, 573));
    EXPECT_FALSE(enabled(windows, 574));
    viewer->close();
}

namespace {

// The wall's toolbar delegate as far as the palette goes: it counts the palettes it shows.
class PaletteCountingDelegate : public HVToolbarDelegate {
public:
    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar*) override { return {}; }
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar*) override { return {}; }
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar*, const std::string&, bool) override
    {
        return nullptr;
    }
    void toolbarRunCustomizationPalette(HVToolbar*) override { ++palettes; }
    int palettes = 0;
};

} // namespace

// "Customize Toolbar..." in the Window menu of a window whose toolbar the user may customise (the
// wall's): enabled there, and choosing it opens the toolbar's palette; a window without a toolbar
// hides it.
TEST_F(MenuControllerTest, CustomizeToolbarOpensThePaletteOfACustomizableToolbar)
{
    const int64_t windows = HVCocoaMenuController::kWindow;
    ASSERT_TRUE(item(windows, 575));
    EXPECT_EQ(utf8(item(windows, 575)->title()), "Customize Toolbar...");
    PaletteCountingDelegate delegate;
    YSmartPtr<HVUIWindow> wall = YMake<HVUIWindow>(YRect{0, 0, 800, 600});
    YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("HVMVToolbar");
    toolbar->setDelegate(&delegate);
    toolbar->setAllowsUserCustomization(true);
    wall->setToolbar(toolbar);
    wall->makeKeyAndOrderFront();
    wall->userKeyChanged(true);
    EXPECT_FALSE(item(windows, 575)->isHidden());
    ASSERT_TRUE(enabled(windows, 575));
    HVMenu::performItemAction(item(windows, 575), nullptr);
    EXPECT_EQ(delegate.palettes, 1);
    // Still offered afterwards, for the next change.
    EXPECT_TRUE(enabled(windows, 575));

    menu->updateWindowControls(window());
    EXPECT_TRUE(item(windows, 575)->isHidden() || !enabled(windows, 575));
    toolbar->setDelegate(nullptr);
    wall->close();
}

// Minimize (Ctrl+M) minimises the key window as the window manager does; it is enabled wherever a
// window is shown, greyed for a sheet.
TEST_F(MenuControllerTest, MinimizeMinimisesTheKeyWindow)
{
    HVMenuItem* minimize = item(HVCocoaMenuController::kWindow, 1);
    ASSERT_TRUE(minimize);
    EXPECT_EQ(utf8(minimize->title()), "Minimize");
    EXPECT_EQ(minimize->keyEquivalent(), "m");
    YSmartPtr<HVUIWindow> shown = YMake<HVUIWindow>(YRect{0, 0, 640, 480});
    shown->setTitle(YStr("Studio (VNC)").get());
    shown->makeKeyAndOrderFront();
    menu->menu()->update(shown.get());
    EXPECT_TRUE(minimize->isEnabled());
    fake_->clearLog();
    EXPECT_TRUE(HVMenu::performItemAction(minimize, shown.get()));
    EXPECT_NE(std::find(fake_->log().begin(), fake_->log().end(), "miniaturize Studio (VNC)"), fake_->log().end());

    YSmartPtr<HVUIWindow> sheet = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    shown->beginSheet(sheet.get(), nullptr);
    menu->menu()->update(sheet.get());
    EXPECT_FALSE(minimize->isEnabled());
    shown->endSheet(sheet.get(), 0);
    shown->close();
}

TEST_F(MenuControllerTest, TheTitleItemsStoreTheirSettingAndTellEveryone)
{
    ASSERT_TRUE(window());
    YSmartPtr<SettingsChangeCounter> counter = YMake<SettingsChangeCounter>();
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(counter.get(), &SettingsChangeCounter::changed).get(),
                                                      YStr("HVAppSettingsChanged").get(), nullptr);
    YAppSettings::setBoolForKey(app_, true, YStr("mac.showMainWindowTitle"));
    menu->menuAction(item(HVCocoaMenuController::kWindow, 574));
    EXPECT_FALSE(YAppSettings::boolForKey(app_, YStr("mac.showMainWindowTitle").get()));
    EXPECT_GE(counter->count, 1);
    YNotificationCenter::defaultCenter()->removeObserver(counter.get(), nullptr, nullptr);
}

TEST_F(MenuControllerTest, TheViewMenuGetsFullScreenAndTheAccountMenuShowsTheCloudState)
{
    YSmartPtr<HVMenu> view = YMake<HVMenu>(YStr("Anything").get());
    view->addItem(YMake<HVMenuItem>(YStr("Find").get(), "menuAction:", "f"));
    menu->setViewMenu(view);
    EXPECT_EQ(menu->submenu(HVCocoaMenuController::kView), view.get());
    EXPECT_EQ(utf8(view->title()), "View");
    HVMenuItem* fullScreen = view->items().back().get();
    EXPECT_EQ(utf8(fullScreen->title()), "Enter Full Screen");
    // F11 alone (the function key's character), no modifiers.
    EXPECT_EQ(fullScreen->keyEquivalent(), "\xEF\x9C\x8E");
    EXPECT_EQ(fullScreen->keyEquivalentModifierMask(), 0u);
    EXPECT_TRUE(view->items()[1]->isSeparatorItem());
    menu->updateFullscreenMenuItemTitle(1u << 14);
    EXPECT_EQ(utf8(fullScreen->title()), "Exit Full Screen");

    // A window's View and Actions go to its own bar; the main menu's stay for the others.
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    YSmartPtr<HVMenu> own = YMake<HVMenu>(YStr("Anything").get());
    YSmartPtr<HVMenu> ownActions = YMake<HVMenu>(YStr("Anything").get());
    menu->setViewMenu(own, window);
    menu->setActionsMenu(ownActions, window);
    EXPECT_EQ(window->menuBarSubmenu(HVCocoaMenuController::kView), own.get());
    EXPECT_EQ(window->menuBarSubmenu(HVCocoaMenuController::kActions), ownActions.get());
    EXPECT_EQ(utf8(ownActions->title()), "Actions");
    EXPECT_EQ(utf8(own->items().back()->title()), "Enter Full Screen");
    EXPECT_EQ(menu->submenu(HVCocoaMenuController::kView), view.get());
    EXPECT_NE(menu->submenu(HVCocoaMenuController::kActions), ownActions.get());

    const int64_t account = HVCocoaMenuController::kAccount;
    const struct {
        int32_t state;
        std::string status;
        bool signedIn;
    } rows[] = {{0, "Not logged in", false},
                {1, "Not logged in", false},
                {3, "Logged in: ", true},
                {7, utf8(HVNetScannerInet::cloudStateText(7).get()), false},
                {11, "Unknown status (11)", false}};
    for (const auto& row : rows) {
        menu->updateCloudMenuForState(row.state);
        EXPECT_EQ(utf8(item(account, 110)->title()).substr(0, row.status.size()), row.status) << row.state;
        EXPECT_EQ(item(account, 111)->isHidden(), row.signedIn) << row.state;
        EXPECT_EQ(item(account, 112)->isHidden(), !row.signedIn) << row.state;
        EXPECT_EQ(item(account, 113)->isHidden(), !row.signedIn) << row.state;
    }
    ASSERT_FALSE(utf8(HVNetScannerInet::cloudStateText(7).get()).empty());
}

TEST_F(MenuControllerTest, RecentConnectionsAndTheNewConnectionMenu)
{
    YSmartPtr<HVMenu> recent = menu->recentConnectionsMenu();
    EXPECT_EQ(HVFakeBackend::describe(recent), (std::vector<std::string>{"History is empty (disabled)"}));
    menu->reloadRecentConnections();
    EXPECT_TRUE(item(HVCocoaMenuController::kFile, 20000)->isEnabled());

    // The history's entries by name, the gone one skipped, and no separator line between kinds.
    YSmartPtr<HVCommonSettings> alpha = storedEntry("Alpha");
    YSmartPtr<HVCommonSettings> beta = storedEntry("Beta");
    list()->addRecentServer(alpha->serverUid());
    list()->addRecentServer(YStr("gone-entry").get());
    list()->addRecentServer(beta->serverUid());
    recent = menu->recentConnectionsMenu();
    ASSERT_EQ(recent->items().size(), 2u);
    for (const YSmartPtr<HVMenuItem>& entry : recent->items()) {
        EXPECT_FALSE(entry->isSeparatorItem());
        EXPECT_EQ(entry->action(), "connectToServer:");
        EXPECT_FALSE(entry->image());
        ASSERT_TRUE(YCastPtr<YString>(entry->representedObject()));
    }
    EXPECT_NE(utf8(recent->items()[0]->title()).find("Beta"), std::string::npos);
    EXPECT_NE(utf8(recent->items()[1]->title()).find("Alpha"), std::string::npos);

    ASSERT_TRUE(window());
    YSmartPtr<HVMenu> connections = menu->newConnectionMenu();
    EXPECT_EQ(HVFakeBackend::describe(connections), (std::vector<std::string>{"VNC", "RDP", "VESK"}));
    EXPECT_TRUE(HVMenu::performItemAction(connections->items()[2].get(), nullptr));
    ASSERT_EQ(openEditorCount(), 1u);
    HVServerSettingsController* editor = openEditor();
    EXPECT_EQ(utf8(editor->settings()->connectionType().get()), "connectionTypeHVP");
    finishEditor(false);
}

// The feedback, microblog and social-network items show only while their page has an address,
// and each opens its own page in the browser, from the menu as from its number.
TEST_F(MenuControllerTest, TheProjectPageItemsShowWithAnAddressAndOpenItInTheBrowser)
{
    const char* keys[] = {"HVSupportURL", "HVMicroblogURL", "HVSocialNetworkURL"};
    auto hidden = [&] {
        return std::vector<bool>{item(HVCocoaMenuController::kHelp, 102)->isHidden(),
                                 item(HVCocoaMenuController::kHelp, 3)->isHidden(),
                                 item(HVCocoaMenuController::kHelp, 2)->isHidden()};
    };
    for (const char* key : keys) app_->removeObjectForKey(YStr(key).get());
    menu->updateWebPageItems();
    EXPECT_EQ(hidden(), (std::vector<bool>{true, true, true}));

    RecordingXdgOpen browser;
    app_->setObjectForKey(YStr("https://www.halvane.org/feedback").get(), YStr(keys[0]).get());
    app_->setObjectForKey(YStr("https://www.halvane.org/news").get(), YStr(keys[1]).get());
    menu->updateWebPageItems();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true}));
    app_->setObjectForKey(YStr("https://www.halvane.org/community").get(), YStr(keys[2]).get());
    menu->updateWebPageItems();
    EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false}));

    EXPECT_TRUE(HVMenu::performItemAction(item(HVCocoaMenuController::kHelp, 102), nullptr));
    EXPECT_TRUE(HVMenu::performItemAction(item(HVCocoaMenuController::kHelp, 3), nullptr));
    EXPECT_TRUE(HVMenu::performItemAction(item(HVCocoaMenuController::kHelp, 2), nullptr));
    YSmartPtr<HVActionsController> actions = HVActionsController::instance();
    ASSERT_TRUE(actions);
    actions->performMenuAction(151);
    actions->performMenuAction(152);
    EXPECT_EQ(browser.waitForCalls(5),
              (std::vector<std::string>{"https://www.halvane.org/community", "https://www.halvane.org/community",
                                        "https://www.halvane.org/feedback", "https://www.halvane.org/news",
                                        "https://www.halvane.org/news"}));
    for (const char* key : keys) app_->removeObjectForKey(YStr(key).get());
    menu->updateWebPageItems();
}
