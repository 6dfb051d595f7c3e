#pragma once
// What the main window's tests on a real X server share: the Qt toolkit installed, the recording
// cloud scanner, the shared dispatcher initialised with a recording keychain, and the shared
// main-window logic reopened; torn down again in the reverse order. Each test checks for its own
// X tools first and then calls startMainWindow(), and calls stopMainWindow() only once started_.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace halvane::test::mainwindow_x11 {

class MainWindowX11Test : public testing::Test {
protected:
    void startMainWindow()
    {
        shell::SwitchablePolicy::install();
        driver_ = makeQtRoleDriver();
        driver_->install();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        sidebar_test::RecordingCloudScanner::install();
        dispatcher_ = HVDispatcher::instance();
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        dispatcher_->setDelayedArgumentsProcessed(true);
        controller_ = HVMainWindowController::sharedController();
        controller_->reopen();
        started_ = true;
    }
    void stopMainWindow()
    {
        controller_->terminate();
        dispatcher_->terminate();
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows())) window->close();
        HVUIBackend::setShared(nullptr);
    }
    HVMainWindow* window()
    {
        if (!controller_->bridge()) controller_->activate();
        return YCastPtr<HVMainWindow>(controller_->bridge()->window());
    }
    // The window at its first size, in front, as the program opens it.
    void openWindow()
    {
        window()->setFrame(YRect{0, 60, 800, 451});
        controller_->activate();
        QWidget* widget = HVQtBackend::widgetOf(window());
        ASSERT_TRUE(halvane::test::processQtUntil(
            [&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }, 30));
        // A menu pops up for the window openbox made active; one of another closes at once.
        widget->activateWindow();
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return widget->isActiveWindow(); }, 30));
        driver_->settle();
    }

    bool started_ = false;
    std::unique_ptr<HVRoleDriver> driver_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_;
    YSmartPtr<HVMainWindowController> controller_;
};

} // namespace halvane::test::mainwindow_x11
