// The status-area menu: no icon while the setting is off (a rebuilt menu then goes nowhere), an
// icon with its menu at once when it is switched on, the menu's items and what they do, and the
// icon gone again when switched off.

#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"

#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Tests/Support/LogCapture.h"
#include "RizuDuvadudova/YLog.h"

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

using TrayMenuTest = MainWindowTest;

} // namespace

TEST_F(TrayMenuTest, TheIconFollowsItsSettingAndItsMenuOffersConnectPreferencesTheListAndQuit)
{
    YAppSettings::setBoolForKey(app_, false, YStr("isShowingIconInMenubar"));
    YSmartPtr<HVTrayMenuController> tray = YMake<HVTrayMenuController>();
    EXPECT_FALSE(tray->itemController()->statusItem());
    EXPECT_TRUE(fake_->statusItems().empty());
    tray->rebuildMenu();
    ASSERT_TRUE(tray->itemController()->lastMenu());
    EXPECT_TRUE(fake_->statusItems().empty());

    tray->setShowIconInMenubar(true);
    HVStatusItem* item = tray->itemController()->statusItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(fake_->statusItems().size(), 1u);
    EXPECT_EQ(item->length(), 24);
    EXPECT_TRUE(item->highlightMode());
    ASSERT_TRUE(item->image());
    EXPECT_EQ(utf8(item->image()->name()), "StatusBarIconTemplate");
    HVMenu* menu = item->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(fake_->statusItems()[0]->menu.get(), menu);
    EXPECT_EQ(HVFakeBackend::describe(menu),
              (std::vector<std::string>{"Connect", "  History is empty (disabled)", "-", "Preferences\tCmd+,",
                                        "Show Computer List", "-", "Quit Halvane\tCmd+Q"}));

    LogCapture log;
    ASSERT_TRUE(window());
    EXPECT_TRUE(HVMenu::performItemAction(menu->items()[3].get(), nullptr));
    EXPECT_TRUE(log.contains("TrayMenuCocoa", kYLogLevelInfo, "action: show server list."));
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: show server list."));
    EXPECT_TRUE(HVMenu::performItemAction(menu->items()[2].get(), nullptr));
    EXPECT_TRUE(log.contains("Actions", kYLogLevelInfo, "action: preferences."));

    tray->setShowIconInMenubar(false);
    EXPECT_FALSE(tray->itemController()->statusItem());
    EXPECT_TRUE(fake_->statusItems().empty());
}

// The preferences' switch reaches the shared tray menu through the class factory's hook.
TEST_F(TrayMenuTest, ThePreferencesHookShowsAndRemovesTheSharedTrayIcon)
{
    YAppSettings::setBoolForKey(app_, false, YStr("isShowingIconInMenubar"));
    YSmartPtr<HVTrayIconHook> hook = HVTrayIconHook::shared(YClassFactory::sharedFactory().get());
    ASSERT_TRUE(hook);
    YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance();
    ASSERT_TRUE(tray);
    hook->setIconVisible(true);
    EXPECT_TRUE(tray->itemController()->statusItem());
    EXPECT_EQ(fake_->statusItems().size(), 1u);
    hook->setIconVisible(false);
    EXPECT_FALSE(tray->itemController()->statusItem());
    EXPECT_TRUE(fake_->statusItems().empty());
}

// The dispatcher reaches the shared menu through the hook this module registers: a change of the
// history rebuilds it.
TEST_F(TrayMenuTest, TheDispatcherRebuildsTheSharedMenuWhenTheHistoryChanges)
{
    YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance();
    ASSERT_TRUE(tray);
    tray->rebuildMenu();
    HVMenu* before = tray->itemController()->lastMenu();
    dispatcher_->historyUpdated(list(), YMutableArray::array());
    EXPECT_TRUE(tray->itemController()->lastMenu());
    EXPECT_NE(tray->itemController()->lastMenu(), before);
}
