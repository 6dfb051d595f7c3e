#pragma once
// What the preferences tests share: the shared settings store brought back to the start-up
// defaults (its file's folder made again in the test's home, so plistlib can read what it
// writes), the five keyboard profiles at their defaults, a recording toolkit, and the window
// made anew and shown.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/MKeychainCloud.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace halvane::test::preferences {

inline std::string utf8(const YString* text) { return text ? std::string(text->UTF8String()) : std::string("<null>"); }

// The keys the preferences write, removed before the defaults are written again.
inline const char* const kWrittenKeys[] = {
    "isShowingIconInMenubar", "isShowingServerListAtStart", "isAutoMergingViewerWindows", "appcastChannel",
    "kHVSettingsKeySaveCredentialsByDefault", "kHVSettingsKeyDefaultConnectionMode", "assistMode",
    "pauseViewerOnHide", "isClipboardNotifierEnabled", "isInputLockIndicatorEnabled", "isDefaultSyncClipboard",
    "isViewerAutofocusEnabled", "viewer.blackBackground", "enableAutoreconnect", "adv.allowConnectionToItself",
    "adv.disableOfflineRenderers", "adv.disableLockOnHover"};

// The file the shared store writes, in a folder that exists.
inline std::string sharedSettingsFile()
{
    std::string path = utf8(YUserDefaultsFile::standardDefaults()->path().get());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return path;
}

inline void resetSharedSettings()
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    for (const char* key : kWrittenKeys) settings->removeObjectForKey(YStr(key).get());
    HVAppSettingsController::registerDefaults(settings);
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    for (const char* profile : {"macVESK", "macSS", "winVESK", "winRDP", "other"}) mapper->resetProfile(YStr(profile).get());
}

// A settings store of the test's own, in a file of its name in the test's home, with the start-up
// defaults: a pane given it must read and write it and leave the shared store alone.
inline YSmartPtr<YAppSettings> ownSettingsStore(const char* name)
{
    const std::string file = halvane::test::testHome() + "/" + name + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".plist";
    std::remove(file.c_str());
    YSmartPtr<YAppSettings> store =
        YMake<YAppSettingsLocalApple>(YMake<YUserDefaultsFile>(YStr(file.c_str()).get()).get());
    HVAppSettingsController::registerDefaults(store);
    return store;
}

// A cloud keychain stand-in in the state the test sets.
class StateCloudKeychain : public YObject, public MKeychainCloud {
    Y_IMPLEMENTS_INTERFACES()
public:
    void setStorage(YCloudFileStorage*, const YString*) override {}
    YKeychainCloudState state() override { return state_; }
    bool hasPassword() override { return false; }
    YResult setPassword(const YString*, bool) override { return -1; }
    bool checkPassword(const YString*) override { return false; }
    YResult changePassword(const YString*) override { return -1; }
    YResult deleteAllCloudItems() override { return -1; }
    int64_t itemCount() override { return -1; }
    YKeychainCloudState state_ = 0;
};

// A server list whose folders are made in the folder, over the keychain, with no cloud session.
inline YSmartPtr<HVServerList> makeTestServerList(const std::filesystem::path& folder, YKeychain* keychain)
{
    for (const char* sub : {"servers", "deviceSettings", "sshKeys", "screenshots"})
        std::filesystem::create_directories(folder / sub);
    auto path = [&](const char* sub) { return YStr((folder / sub).c_str()); };
    return YMake<HVServerList>(path("servers").get(), nullptr, path("screenshots").get(), path("sshKeys").get(),
                               path("deviceSettings").get(), nullptr, YStr("com.halvane.test").get(), YStr("hv-m").get(),
                               YStr("1.2 (345)").get(), keychain);
}

// The shell the models and panes reach, first in the shared factory once registered: what they
// asked of it, and what a menu action does in the test (the actions controller's part).
class RecordingPreferencesShell : public HVSettingsShell {
public:
    static YObject* create() { return new RecordingPreferencesShell; }
    static void registerFirst()
    {
        static bool registered = false;
        if (registered) return;
        registered = true;
        YClassFactory::sharedFactory()->registerImplementation("RecordingPreferencesShell", HVSettingsShell::kClassName,
                                                               &create, 0);
    }
    YSmartPtr<YString> activeKeyMapperProfile() override { return nullptr; }
    void updateAppSettings() override {}
    void activateApplication() override { calls().push_back("activate"); }
    void forgetAllCredentials() override { calls().push_back("forget"); }
    void performMenuAction(int32_t identifier) override
    {
        calls().push_back("action " + std::to_string(identifier));
        if (onMenuAction()) onMenuAction()(identifier);
    }
    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> recorded;
        return recorded;
    }
    static std::function<void(int32_t)>& onMenuAction()
    {
        static std::function<void(int32_t)> hook;
        return hook;
    }
};

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        settingsFile = sharedSettingsFile();
        resetSharedSettings();
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        prefs->showWithKeyMapperProfile(nullptr);
    }
    void TearDown() override
    {
        prefs->cleanup();
        prefs->window()->close();
        prefs = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    YAppSettings* store() const { return YAppSettings::sharedSettings().get(); }
    YSmartPtr<YObject> stored(const char* key) const { return store()->objectForKey(YStr(key).get()); }

    YSmartPtr<HVFakeBackend> fake;
    std::string settingsFile;
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs;
};

} // namespace halvane::test::preferences
