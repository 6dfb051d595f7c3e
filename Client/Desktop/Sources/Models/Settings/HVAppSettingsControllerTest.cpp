/*
 * Tests the start-up defaults, the notifying setters, the relay of outside changes and the driving
 * of the two windows. The defaults tests work on a store file and reopen it to see what was really
 * written. The controller tests put recording windows and a recording shell into a private
 * factory, so calls made by the controller end up in lists that the tests compare. Notifications
 * go through the process-wide default centre, so each controller is cancelled at the end of its
 * test.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"

#include "Client/Desktop/Sources/Models/Settings/HVAdvancedSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/SettingsTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace settings::test;
using appservices::test::plistlibCompare;

namespace {

// Shared by both recording windows, so the order of calls across the two can be checked in one
// list. It is global because the factory makes the windows through static functions that take no
// arguments.
std::vector<std::string> gWindowCalls;

// Stands in for the preferences window and writes down each call. A null profile is recorded as
// "show (none)", which keeps it apart from any named one.
class RecordingSettingsWindow : public HVAppSettingsWindowController {
public:
    static YObject* create() { return new RecordingSettingsWindow; }
    void showWithKeyMapperProfile(YString* profile) override
    {
        gWindowCalls.push_back("show " + (profile ? utf8(profile) : std::string("(none)")));
    }
    void selectSSHTunnelsPane() override { gWindowCalls.push_back("selectSSHTunnelsPane"); }
    void selectRDGatewaysPane() override { gWindowCalls.push_back("selectRDGatewaysPane"); }
    void cleanup() override { gWindowCalls.push_back("cleanup"); }
    // Kept as a plain pointer, used just to compare identity with the fixture's store; this call
    // leaves no entry in gWindowCalls.
    void setSettings(YAppSettings* settings) override { given = settings; }
    YAppSettings* given = nullptr;
};

// The same for the advanced window; its entries start with "advanced" so that they stand out in
// the common list.
class RecordingAdvancedWindow : public HVAdvancedSettingsWindowController {
public:
    static YObject* create() { return new RecordingAdvancedWindow; }
    void showCentred() override { gWindowCalls.push_back("advanced showCentred"); }
    void updateControls() override { gWindowCalls.push_back("advanced updateControls"); }
    void setSettings(YAppSettings* settings) override { given = settings; }
    YAppSettings* given = nullptr;
};

// Every row of the defaults with its type, as plistlib reads the file back.
const char* const kFreshStore =
    "{'isShowingIconInDock': True, 'isShowingServerListAtStart': True, 'isAutoMergingViewerWindows': True,"
    " 'isShowingOSColumn': True, 'isShowingUsernameColumn': True, 'isShowingProtocolsColumn': True,"
    " 'kHVSettingsKeyDefaultConnectionMode': 1, 'assistMode': True, 'isDefaultSyncClipboard': True,"
    " 'isInputLockIndicatorEnabled': True, 'isClipboardNotifierEnabled': True, 'isViewerAutofocusEnabled': True,"
    " 'mac.showMainWindowTitle': False, 'mac.serverListMode': 0, 'mac.showScannerList': True,"
    " 'mac.serversSortType': 2, 'mac.mainWindowWidth': 800, 'mac.mainWindowHeight': 400,"
    " 'mac.mainWindowWasMaximized': False, 'mac.scannerPanelWidth': 200, 'mac.actionsPanelWidth': 200,"
    " 'askForSettingsImport': True, 'pauseViewerOnHide': False, 'magnifyGestureGoesToServer': True,"
    " 'enableAutoreconnect': True, 'viewer.blackBackground': False, 'multiViewerGridItemWidth': 0.3,"
    " 'multiViewerSlideshowPeriod': 2.0, 'multiViewerShowServerInfo': True, 'multiViewerServerTitleType': 0,"
    " 'multiViewerShowUserIcon': True, 'multiViewerImageQuality': 1, 'multiViewerMoveMouseOnConnect': False,"
    " 'win.skippedUpdateVersion': 0, 'isShowingIconInMenubar': True, 'syncMethod': 'sync.folder',"
    " 'uploadConnInfo': True, 'kHVSettingsKeySaveCredentialsByDefault': True, 'isCloudKeychainEnabled': False,"
    " 'proxyType': 1, 'appcastChannel': 'standard'}";

TEST(HVAppSettingsDefaults, AFreshStoreHoldsEveryRowWithItsTypeAfterOneSynchronisation)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<CountingSettings> settings = openSettings();
    // The store starts empty, so each default is written, yet the store may be synchronised just
    // once for the whole pass.
    HVAppSettingsController::registerDefaults(settings);
    EXPECT_EQ(settings->synchronizations, 1);
    // The file is read by Python's plistlib, a reader independent of the store's own code.
    EXPECT_EQ(plistlibCompare(halvane::test::testHome(), settingsFile(), kFreshStore), "equal\n");
}

// Plays a stored value through one or more program starts: puts the value under key, runs
// registerDefaults on a newly opened store per start, and returns what another newly opened store
// holds under readKey. Reopening makes the result depend on what was saved and not on what one
// store object remembers.
YSmartPtr<YObject> storedAfterStart(YObject* value, const char* key, const char* readKey, int starts = 1)
{
    YSmartPtr<CountingSettings> settings = openSettings();
    settings->setObjectForKey(value, str(key));
    settings->synchronize();
    for (int i = 0; i < starts; ++i)
        HVAppSettingsController::registerDefaults(openSettings());
    return openSettings()->objectForKey(str(readKey));
}

TEST(HVAppSettingsDefaults, StoredValuesAndTheRulesOfTheChoiceKeys)
{
    struct Case {
        const char* key;
        YSmartPtr<YObject> stored;
        // Differs from key where a value under one key changes another, as mac.cloudSyncServers
        // does with syncMethod.
        const char* readKey;
        // Two starts are needed to see a rule that takes effect only on the run after the first.
        int starts;
        YSmartPtr<YObject> expected; // null: absent
    };
    // The legacy rows, traced: the first start sets syncMethod to "sync.folder", then finds
    // mac.cloudSyncServers, sets "sync.icloud" and removes the switch, even if it held false. On
    // the second start "sync.icloud" is not among the choices, so "sync.folder" comes back.
    const Case cases[] = {
        // Presence decides, not value or type.
        {"isShowingServerListAtStart", YNumber::numberFalse(), "isShowingServerListAtStart", 1, YNumber::numberFalse()},
        {"mac.mainWindowWidth", str("wide"), "mac.mainWindowWidth", 1, str("wide")},
        {"proxyType", YNumber::numberWithInt(7), "proxyType", 1, YNumber::numberWithInt(7)},
        {"syncMethod", str("sync.hvcloud"), "syncMethod", 1, str("sync.hvcloud")},
        {"syncMethod", str("sync.folder"), "syncMethod", 1, str("sync.folder")},
        {"syncMethod", str(""), "syncMethod", 1, str("sync.folder")},
        {"syncMethod", str("sync.icloud"), "syncMethod", 1, str("sync.folder")},
        {"syncMethod", YNumber::numberWithInt(3), "syncMethod", 1, str("sync.folder")},
        {"mac.cloudSyncServers", YNumber::numberFalse(), "syncMethod", 1, str("sync.icloud")},
        {"mac.cloudSyncServers", YNumber::numberTrue(), "mac.cloudSyncServers", 1, nullptr},
        {"mac.cloudSyncServers", YNumber::numberTrue(), "syncMethod", 2, str("sync.folder")},
        {"adv.useDevelGS", YNumber::numberTrue(), "adv.useDevelGS", 1, nullptr},
        {"appcastChannel", str("testing"), "appcastChannel", 1, str("testing")},
        {"appcastChannel", str("beta"), "appcastChannel", 1, str("standard")},
        {"appcastChannel", YNumber::numberWithInt(1), "appcastChannel", 1, str("standard")},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all rows share the same checks.
        SCOPED_TRACE(std::string(c.key) + " -> " + c.readKey + " after " + std::to_string(c.starts));
        YSmartPtr<YObject> got = storedAfterStart(c.stored, c.key, c.readKey, c.starts);
        if (c.expected)
            EXPECT_TRUE(YObject::equalObjects(got, c.expected)) << utf8(got ? got->description() : nullptr);
        else
            EXPECT_EQ(got, nullptr);
        openSettings()->removeObjectForKey(str(c.key)); // the next case starts from its own key
        // Deleting the file also drops the other defaults the case wrote, which would otherwise
        // count as present in the next one.
        std::remove(settingsFile().c_str());
    }
}

// Gives each test a controller on its own factory, whose windows and shell are recorders.
class HVAppSettingsControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        gWindowCalls.clear();
        factory = YMake<YClassFactory>();
        // The classes have to be registered before the controller is made, because its constructor
        // asks the factory for both windows at once.
        factory->registerClass(HVAppSettingsWindowController::kClassName, &RecordingSettingsWindow::create);
        factory->registerClass(HVAdvancedSettingsWindowController::kClassName, &RecordingAdvancedWindow::create);
        factory->registerClass(HVSettingsShell::kClassName, &RecordingShell::create);
        settings = openSettings();
        controller = YMake<HVAppSettingsController>(settings.get(), factory.get());
        // The controller looks the shell up in the same factory at each call, so the calls it
        // makes are recorded on this object.
        shell = YCast<RecordingShell>(HVSettingsShell::shared(factory));
    }
    void TearDown() override
    {
        // The controller goes first, with its observations ended, and the factory last, since the
        // controller holds the factory by a plain pointer.
        controller->cancel();
        controller = nullptr;
        factory->terminate();
    }
    YSmartPtr<YClassFactory> factory;
    YSmartPtr<CountingSettings> settings;
    YSmartPtr<HVAppSettingsController> controller;
    RecordingShell* shell = nullptr;
};

TEST_F(HVAppSettingsControllerTest, NotifyingSettersStoreSynchroniseAndPostOnce)
{
    // Two counters show that a post reaches each observer once.
    YSmartPtr<ChangeCounter> first = YMake<ChangeCounter>();
    YSmartPtr<ChangeCounter> second = YMake<ChangeCounter>();
    // Runs while the notification is being delivered: a count of 1 there proves that the store was
    // synchronised before the post.
    first->action = [&] { EXPECT_EQ(settings->synchronizations, 1); };
    controller->setIntAndNotify(str("mac.serverListMode"), 2);
    // Checked without running the event loop, because the post is delivered before the setter
    // returns.
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(first->sender, YNull::null().get());
    EXPECT_FALSE(first->hasInfo);
    EXPECT_EQ(YAppSettings::intForKey(openSettings(), str("mac.serverListMode")), 2); // on disk
    // The controller itself tells the main window.
    EXPECT_EQ(std::count(shell->calls.begin(), shell->calls.end(), "updateAppSettings"), 1);

    // The next setter synchronises a second time, so the check for a count of 1 no longer applies.
    first->action = nullptr;
    controller->setBoolAndNotify(str("mac.showScannerList"), false);
    EXPECT_EQ(first->count, 2);
    // The object itself is fetched, so an absent key fails the assertion below and cannot pass for
    // a stored false.
    YSmartPtr<YObject> stored = openSettings()->objectForKey(str("mac.showScannerList"));
    ASSERT_TRUE(YCastPtr<YNumber>(stored));
    EXPECT_TRUE(YObject::equalObjects(stored, YNumber::numberFalse()));
}

TEST_F(HVAppSettingsControllerTest, AnExternalChangeOfSeveralKeysGivesOneInternalNotificationOnTheMainThread)
{
    YSmartPtr<ChangeCounter> counter = YMake<ChangeCounter>();
    // Each value comes before its key, and nullptr ends the list. Three changed keys are named to
    // show that the number of keys does not multiply the notifications.
    YSmartPtr<YDictionary> info = YDictionary::dictionaryWithObjectsAndKeys(
        YArray::arrayWithObjects({str("proxyType").get(), str("syncMethod").get(), str("assistMode").get()}).get(),
        str("changedKeys").get(), nullptr);
    YSmartPtr<YString> external = str("kYAppSettingsDidChangeExternallyNotification");
    YNotificationCenter::defaultCenter()->postNotificationName(external, settings, info);
    // Posted on the main thread, the outside change is passed on at once, within the post.
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(counter->onMainThread);

    // From the store's own thread: the repost waits for the main thread.
    std::thread other([&] { YNotificationCenter::defaultCenter()->postNotificationName(external, settings, info); });
    other.join();
    // The other thread has finished, but its repost is only queued and the main loop has not run
    // yet, so the count stays at 1.
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return counter->count == 2; }));
    EXPECT_TRUE(counter->onMainThread);
    // Runs whatever is still queued, so that a surplus repost would show in the final count.
    halvane::test::pumpPending();
    EXPECT_EQ(counter->count, 2);
}

// Both windows must hold the very store object the controller was given, not an equal one or the
// shared one.
TEST_F(HVAppSettingsControllerTest, TheWindowPairIsGivenTheControllersStore)
{
    auto* shown = YCastPtr<RecordingSettingsWindow>(controller->settingsWindow());
    auto* advanced = YCastPtr<RecordingAdvancedWindow>(controller->advancedWindow());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(shown->given, settings.get());
    EXPECT_EQ(advanced->given, settings.get());
}

TEST_F(HVAppSettingsControllerTest, TheWindowPairIsDrivenThroughTheFactory)
{
    shell->profile = str("winRDP");
    controller->showSettings();
    controller->showSSHTunnels();
    controller->showRDGateways();
    controller->showAdvancedSettings();
    controller->terminate();
    // "show winRDP" appears three times because the tunnels and gateways methods each call
    // showSettings before they select their pane.
    const std::vector<std::string> expected = {"show winRDP", "show winRDP", "selectSSHTunnelsPane",
                                               "show winRDP", "selectRDGatewaysPane", "advanced showCentred",
                                               "advanced updateControls", "cleanup"};
    EXPECT_EQ(gWindowCalls, expected);
    // terminate does not call the shell, so the activation from showAdvancedSettings is still its
    // last entry.
    EXPECT_EQ(shell->calls.back(), "activateApplication");

    // Without an active profile the window is still shown and is passed null.
    shell->profile = nullptr;
    gWindowCalls.clear();
    controller->showSettings();
    EXPECT_EQ(gWindowCalls, std::vector<std::string>{"show (none)"});
}

TEST_F(HVAppSettingsControllerTest, CancelEndsTheObservationsAndAFactoryWithoutWindowsIsNoFault)
{
    controller->cancel();
    // The value is stored and posted as before, but the cancelled controller no longer passes the
    // post to the shell.
    controller->setBoolAndNotify(str("assistMode"), false);
    EXPECT_TRUE(std::find(shell->calls.begin(), shell->calls.end(), "updateAppSettings") == shell->calls.end());

    // No classes are registered here, so both windows stay null and the show and terminate calls
    // must simply return. Declared before the controller, the factory is also destroyed after it.
    YSmartPtr<YClassFactory> bare = YMake<YClassFactory>();
    YSmartPtr<HVAppSettingsController> alone = YMake<HVAppSettingsController>(settings.get(), bare.get());
    EXPECT_EQ(alone->settingsWindow(), nullptr);
    alone->showSettings();
    alone->showAdvancedSettings();
    alone->terminate();
    // Storing does not depend on the windows or the shell.
    alone->setIntAndNotify(str("proxyType"), 2);
    EXPECT_EQ(YAppSettings::intForKey(openSettings(), str("proxyType")), 2);
    alone->cancel();
    bare->terminate();
}

// Relies on the controller class being registered in the shared factory; two requests must give
// the same object.
TEST(HVAppSettingsRegistration, TheSharedControllerComesFromTheFactory)
{
    YSmartPtr<HVAppSettingsController> shared = HVAppSettingsController::sharedController();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, HVAppSettingsController::sharedController());
    // MCancellable is the second base, so this covers the branch of cast that adjusts the pointer.
    EXPECT_TRUE(shared->cast(MCancellable::kClassName));
    shared->cancel(); // later tests post on the shared centre
}

} // namespace
