#pragma once
// What the main window's screenshot tests on Qt share: a dispatcher started as the program starts
// it, over a recording keychain and a cloud scanner that only records, with the main window
// reopened in the light or the dark palette the test's parameter names; entries saved into its
// server list; and the palette, the windows and the back end put back after each test.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace halvane::test {

class MainWindowShotFixture : public testing::TestWithParam<bool> {
protected:
    static YSmartPtr<YString> shotText(const std::string& value) { return YString::stringWithUTF8String(value.c_str()); }
    void SetUp() override
    {
        halvane::test::shell::SwitchablePolicy::install();
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        // Each test's window opens at the first size, not where the last test's window ended.
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("NSWindow Frame hv.window.autosave").get());
        sidebar_test::RecordingCloudScanner::install();
        dispatcher = HVDispatcher::instance();
        dispatcher->setKeychain(keychain);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        dispatcher->setDelayedArgumentsProcessed(true);
        controller = HVMainWindowController::sharedController();
        controller->reopen();
        driver->settle();
    }
    void TearDown() override
    {
        controller->terminate();
        dispatcher->terminate();
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows())) window->close();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    YSmartPtr<HVCommonSettings> entry(const std::string& name, const std::string& address)
    {
        YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
            YStr("connectionTypeVNC").get(), shotText(name).get(), shotText(address).get());
        settings->setCredentialStore(keychain);
        dispatcher->serverList()->saveServer(settings);
        return dispatcher->serverList()->storedServerWithUID(settings->serverUid());
    }
    HVMainWindow* window()
    {
        if (!controller->bridge()) controller->activate();
        return YCastPtr<HVMainWindow>(controller->bridge()->window());
    }
    HVServerListViewController* list() { return window()->serverListController(); }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<server_list_test::RecordingKeychain> keychain = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher;
    YSmartPtr<HVMainWindowController> controller;
};

// The main window with a server settings sheet over it: the sheet a test opened is cancelled after it.
class SettingsSheetShotFixture : public MainWindowShotFixture {
protected:
    void TearDown() override
    {
        if (HVServerSettingsSheet* shown = sheet()) shown->cancel();
        MainWindowShotFixture::TearDown();
    }
    HVServerSettingsSheet* sheet()
    {
        HVMainWindow* main = window();
        return main ? YCastPtr<HVServerSettingsSheet>(main->attachedSheet()) : nullptr;
    }
    // The main window at the size the sheets are shown over, the key window.
    void showMainWindow()
    {
        window()->setFrame(YRect{0, 0, 1000, 640});
        window()->makeKeyAndOrderFront();
    }
    // The sheet the controller's action opens for a new entry, once the toolkit settled.
    HVServerSettingsSheet* openNew(void (HVMainWindowController::*make)())
    {
        showMainWindow();
        (controller.get()->*make)();
        driver->settle();
        return sheet();
    }
};

} // namespace halvane::test
