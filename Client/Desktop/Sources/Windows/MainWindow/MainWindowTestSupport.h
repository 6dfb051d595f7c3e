#pragma once
// What the main window's tests share: each test gets a dispatcher of its own initialised over its
// data folder, a fresh recording toolkit, and the shared main-window logic handed that dispatcher
// and reopened over its new server list, so that the window and its view controllers work for it
// and the shared dispatcher is left alone; stored entries and groups are made through the server
// list itself.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowBridge.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace halvane::test::mainwindow {

inline YSmartPtr<YString> text(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

inline std::string utf8(const YString* value)
{
    return value ? std::string(value->UTF8String()) : std::string("<null>");
}

// A settings store of the test's own, in a file of its name in the test's home, with the start-up
// defaults.
inline YSmartPtr<YAppSettings> ownSettingsStore(const char* name)
{
    const std::string file = halvane::test::testHome() + "/" + name + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".plist";
    std::remove(file.c_str());
    YSmartPtr<YAppSettings> store =
        YMake<YAppSettingsLocalApple>(YMake<YUserDefaultsFile>(text(file).get()).get());
    HVAppSettingsController::registerDefaults(store);
    return store;
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() = default;
    // The tests of the process-wide controllers (the menus', the actions'), which reach the shared
    // dispatcher themselves, initialise that one and hand it to the window.
    struct UseSharedDispatcher {};
    explicit MainWindowTest(UseSharedDispatcher) : sharedDispatcher_(true) {}

    void SetUp() override
    {
        shell::SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        app_ = YAppSettings::sharedSettings();
        HVAppSettingsController::registerDefaults(app_);
        dispatcher_ = sharedDispatcher_ ? HVDispatcher::instance() : YMake<HVDispatcher>();
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        dispatcher_->setDelayedArgumentsProcessed(true);
        controller_ = HVMainWindowController::sharedController();
        controller_->setDispatcher(dispatcher_);
        controller_->reopen();
    }
    void TearDown() override
    {
        controller_->terminate();
        controller_->setDispatcher(nullptr);
        controller_->setSettings(nullptr);
        dispatcher_->terminate();
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows())) window->close();
    }

    HVServerList* list() const { return dispatcher_->serverList(); }
    // A stored VNC entry (port 1 on loopback: nothing answers there), in the groups given.
    YSmartPtr<HVCommonSettings> storedEntry(const std::string& name, std::vector<YString*> groups = {})
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(YStr("connectionTypeVNC").get(), text(name).get(), YStr("127.0.0.1").get());
        settings->setCredentialStore(keychain_);
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        for (YString* group : groups) categories->addObject(group);
        if (!groups.empty()) settings->setCategories(categories);
        list()->saveServer(settings);
        return list()->storedServerWithUID(settings->serverUid());
    }
    YSmartPtr<HVNetScanner> group(const std::string& name)
    {
        YSmartPtr<HVNetScanner> scanner = HVNetScanner::createStored(list(), nullptr, text(name).get());
        list()->addScanners(YArray::arrayWithObject(scanner.get()).get());
        return scanner;
    }
    // The window, made by the first activation.
    HVMainWindow* window()
    {
        if (!controller_->bridge()) controller_->activate();
        return controller_->bridge() ? YCastPtr<HVMainWindow>(controller_->bridge()->window()) : nullptr;
    }
    HVServerListViewController* serverList()
    {
        HVMainWindow* main = window();
        return main ? main->serverListController() : nullptr;
    }
    void show(HVNetScanner* scanner) { controller_->bridge()->selectScanner(scanner); }
    // The settings editors shown over the window and not yet finished; the last of them.
    size_t openEditorCount() const { return controller_->settingsEditors()->count(); }
    HVServerSettingsController* openEditor() const
    {
        const YMutableArray* editors = controller_->settingsEditors();
        return editors->count() ? YCastPtr<HVServerSettingsController>(editors->objectAtIndex(editors->count() - 1)) : nullptr;
    }
    // The user saves or cancels the sheet shown over the window; the window has handled the result
    // when this returns.
    void finishEditor(bool saved)
    {
        HVUIWindow* shown = window();
        HVServerSettingsSheet* sheet = shown ? YCastPtr<HVServerSettingsSheet>(shown->attachedSheet()) : nullptr;
        ASSERT_TRUE(sheet);
        const size_t before = openEditorCount();
        saved ? sheet->save() : sheet->cancel();
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return openEditorCount() < before; }, 30));
    }
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        YArray* rows = serverList()->cellData();
        for (uint64_t i = 0; rows && i < rows->count(); ++i)
            names.push_back(utf8(rows->objectAtIndexAs<YDictionary>(i)->objectForKeyAs<YString>(YStr("normalname").get())));
        return names;
    }
    static YSmartPtr<YArray> uids(const std::vector<YSmartPtr<HVCommonSettings>>& entries)
    {
        YSmartPtr<YMutableArray> result = YMutableArray::array();
        for (const auto& entry : entries) result->addObject(entry->serverUid().get());
        return result;
    }

    const bool sharedDispatcher_ = false;
    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> app_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_;
    YSmartPtr<HVMainWindowController> controller_;
};

} // namespace halvane::test::mainwindow
