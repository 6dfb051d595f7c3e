// The advanced settings window on the recording toolkit: absent keys shown off, OK writing all
// three (read back by plistlib), Cancel writing nothing, the updater's feed and interval shown and
// never editable, and the store of the settings controller that makes both windows handed to each.

#include "Client/Desktop/Sources/Windows/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"

using namespace halvane::test::preferences;

namespace {

// Reads the settings file back with a parser independent of the store under test. d.get gives None
// for an absent key, so the result tells a switch never written ('None') from one written off
// ('False').
std::string advancedStored(const std::string& file)
{
    std::string script = "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                         "print([repr(d.get(k)) for k in ('adv.allowConnectionToItself','adv.disableOfflineRenderers',"
                         "'adv.disableLockOnHover')])\n";
    std::string out = appservices::test::runPython(halvane::test::testHome(), script, "'" + file + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

} // namespace

TEST_F(PreferencesTest, AdvancedSettingsShowAbsentKeysOffAndOKWritesAllThree)
{
    // Needed because the checks below read the settings file through Python's plistlib.
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVAdvancedSettingsWindowControllerCocoa> advanced = YMake<HVAdvancedSettingsWindowControllerCocoa>();
    advanced->showCentred();
    advanced->updateControls();
    EXPECT_TRUE(advanced->window()->isVisible());
    // Nothing has been stored for these keys yet, so each switch must read off rather than keep
    // some state of its own.
    for (HVButton* box : {advanced->allowConnectionToItselfSwitch(), advanced->disableOfflineRenderersSwitch(),
                          advanced->disableLockOnHoverSwitch()})
        EXPECT_FALSE(box->state());
    // Cancel stores nothing, even after a change.
    advanced->disableLockOnHoverSwitch()->performClick();
    // The switch clicked just before is now on in the window only; Cancel has to close without
    // passing that on.
    advanced->cancelAction();
    EXPECT_FALSE(advanced->window()->isVisible());
    // Flushes whatever the store still holds in memory, so that a value stored by mistake would
    // reach the file and be caught by the next check.
    store()->synchronize();
    EXPECT_EQ(advancedStored(settingsFile), "['None', 'None', 'None']");
    // The next opening shows the stored values again; OK writes every switch.
    advanced->showCentred();
    // The same window object is used again, with the dropped click still behind it; the refresh
    // must replace that with the stored value.
    advanced->updateControls();
    EXPECT_FALSE(advanced->disableLockOnHoverSwitch()->state());
    // One click out of three switches: the file must then hold True for this key and an explicit
    // False for the two others, not None.
    advanced->disableOfflineRenderersSwitch()->performClick();
    advanced->okAction();
    EXPECT_FALSE(advanced->window()->isVisible());
    EXPECT_EQ(advancedStored(settingsFile), "['False', 'True', 'False']");
}

TEST_F(PreferencesTest, TheSettingsControllerHandsItsStoreToBothWindows)
{
    // A store apart from the fixture's, so that a window falling back to the shared store would
    // show and write other values than the ones checked here.
    YSmartPtr<YAppSettings> own = ownSettingsStore("settings-controller");
    // Stored before the controller is made, so the switch can show on only if the window reads
    // this very store.
    YAppSettings::setBoolForKey(own, true, YStr("adv.disableLockOnHover").get());
    YSmartPtr<HVAppSettingsController> controller =
        YMake<HVAppSettingsController>(own.get(), YClassFactory::sharedFactory().get());
    auto* shown = YCastPtr<HVAppSettingsWindowControllerCocoa>(controller->settingsWindow());
    auto* advanced = YCastPtr<HVAdvancedSettingsWindowControllerCocoa>(controller->advancedWindow());
    // Fatal checks, since both pointers are used from here on; a null means that the factory
    // produced another class for the abstract name.
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(shown->settings().get(), own.get());
    controller->showAdvancedSettings();
    EXPECT_TRUE(advanced->disableLockOnHoverSwitch()->state());
    // The key is absent from this store, so the switch starts off and a single click turns it on.
    advanced->allowConnectionToItselfSwitch()->performClick();
    advanced->okAction();
    EXPECT_TRUE(YAppSettings::boolForKey(own, YStr("adv.allowConnectionToItself").get()));
    // The other half of the check: the write reached the store handed in and did not also land in
    // the fixture's settings.
    EXPECT_FALSE(stored("adv.allowConnectionToItself"));
    controller->terminate();
    controller->cancel();
    shown->window()->close();
}

TEST_F(PreferencesTest, TheUpdaterFeedAndIntervalCannotBeEdited)
{
    // The default interval is read from an updater of its own, as the shared one may carry an
    // interval set earlier.
    YSmartPtr<YUpdater> fresh = YMake<YUpdater>(nullptr);
    EXPECT_DOUBLE_EQ(fresh->checkInterval(), 86400);
    // The platform helper gives the updater its feed at the program's start; no earlier test is
    // relied on to have made it, else the feed is none and an empty field compares with nothing.
    ASSERT_NE(HVPlatformHelper::instance(), nullptr);
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_NE(updater, nullptr);
    ASSERT_NE(updater->appcastURL(), nullptr);
    // Set here so that the text expected below does not depend on what the shared updater held
    // before this test.
    updater->setCheckInterval(86400);
    YSmartPtr<HVAdvancedSettingsWindowControllerCocoa> advanced = YMake<HVAdvancedSettingsWindowControllerCocoa>();
    advanced->showCentred();
    advanced->updateControls();
    // The interval is compared as a floating-point number above, yet the field has to show it
    // without a decimal part.
    EXPECT_EQ(utf8(advanced->appcastCheckIntervalField()->stringValue()), "86400");
    EXPECT_EQ(utf8(advanced->appcastURLField()->stringValue()), utf8(updater->appcastURL().get()));
    EXPECT_FALSE(advanced->appcastURLField()->isEnabled());
    EXPECT_FALSE(advanced->appcastCheckIntervalField()->isEnabled());
    EXPECT_FALSE(advanced->appcastURLSelector()->isEnabled());
    // Being disabled must also stop a click made from code: false says that the segment did not
    // act.
    EXPECT_FALSE(advanced->appcastURLSelector()->performClickOnSegment(1));
    advanced->cancelAction();
    // The settings controller finds this window under the abstract name.
    EXPECT_TRUE(YCastPtr<HVAdvancedSettingsWindowControllerCocoa>(
        YClassFactory::sharedFactory()->createInstance(true, HVAdvancedSettingsWindowController::kClassName).get()));
    EXPECT_TRUE(YCastPtr<HVAppSettingsWindowControllerCocoa>(
        YClassFactory::sharedFactory()->createInstance(true, HVAppSettingsWindowController::kClassName).get()));
}

TEST_F(PreferencesTest, TheSettingsControllerShowsBothWindowsOfTheFactory)
{
    YSmartPtr<HVAppSettingsController> controller =
        YMake<HVAppSettingsController>(YAppSettings::sharedSettings().get(), YClassFactory::sharedFactory().get());
    auto* shown = YCastPtr<HVAppSettingsWindowControllerCocoa>(controller->settingsWindow());
    auto* advanced = YCastPtr<HVAdvancedSettingsWindowControllerCocoa>(controller->advancedWindow());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(advanced, nullptr);
    controller->showSSHTunnels();
    EXPECT_TRUE(shown->window()->isVisible());
    // Compares the view really inside the window, not the selected toolbar button, so a switch
    // that only moved the highlight would fail.
    EXPECT_EQ(shown->currentPane(), shown->pane(HVAppSettingsWindowControllerCocoa::kSSHTunnels));
    controller->showAdvancedSettings();
    EXPECT_TRUE(advanced->window()->isVisible());
    // Closes the advanced window alone; the settings window stays open until its own close at the
    // end.
    advanced->cancelAction();
    controller->terminate();
    controller->cancel();
    shown->window()->close();
}
