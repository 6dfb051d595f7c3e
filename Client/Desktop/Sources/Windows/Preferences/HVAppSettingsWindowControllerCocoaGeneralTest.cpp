// The general, security and viewer panes on the recording toolkit: what each control stores
// (read back by plistlib), the refresh that selects it again, the beta channel given to the
// updater without a notification, the status-bar icon removed at once, the autostart entry in the
// home's autostart folder followed while the window is open, and stored values the pop-ups
// cannot show.

#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaGeneral.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"
#include "Client/Desktop/Sources/Models/Settings/SettingsTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"

#include <algorithm>
#include <filesystem>
#include <utility>

using namespace halvane::test::preferences;

namespace {

// Holds each visibility passed to a recorder, oldest first. It lives outside the class because the
// factory creates the recorder and the test never gets hold of the instance.
std::vector<bool> gTrayIcon;

// A viewer window as the preferences find it: by its class name.
class HVViewerWindow : public HVUIWindow {
public:
    HVViewerWindow() : HVUIWindow(YRect{100, 100, 640, 400}) {}
    // The viewer window class's name, which this stand-in answers without a constant of its own.
    YClassName className() const override { return "HVViewerWindow"; }
};

// Takes the place of the tray hook and notes each call without touching a real tray, so a test can
// check the values as well as how many calls were made.
class RecordingTrayIcon : public HVTrayIconHook {
public:
    static YObject* create() { return new RecordingTrayIcon; }
    void setIconVisible(bool visible) override { gTrayIcon.push_back(visible); }
};

// The class factory is shared by the whole process, so the static flag keeps a second call from
// registering the recorder twice. Nothing here takes the registration back, so tests that run
// later in the same process meet the recorder too.
void registerTrayIcon()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    YClassFactory::sharedFactory()->registerImplementation("RecordingTrayIcon", HVTrayIconHook::kClassName,
                                                           &RecordingTrayIcon::create, 1);
}

// The stored value as plistlib reads the settings file back ("True", "1", "'testing'", ...).
std::string plistValue(const std::string& file, const char* key)
{
    // repr() keeps the stored types apart: a boolean prints True, an integer 1 and a string
    // 'testing' with its quotes. A key that was never stored prints None, so it can't be mistaken
    // for a stored False.
    std::string script = "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\nprint(repr(d.get(sys.argv[2])))\n";
    // The file arrives as argv[1] and the key as argv[2]; the quotes keep a path with spaces in
    // one piece. The newline that print() adds is stripped below so that callers can compare the
    // text exactly.
    std::string out = appservices::test::runPython(halvane::test::testHome(), script, "'" + file + "' '" + key + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Counts the .desktop files in the autostart folder of XDG_CONFIG_HOME, which has to be set. A
// folder that doesn't exist yet counts as zero entries; iterating over it would throw instead.
size_t autostartEntries()
{
    std::filesystem::path folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart";
    if (!std::filesystem::exists(folder)) return 0;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".desktop") ++count;
    return count;
}

} // namespace

// Each value is read back from the settings file by another process, so the test checks what
// reached the disk and not just what the store holds in memory.
TEST_F(PreferencesTest, TheViewerChoicesStoreTheirValuesAndARefreshSelectsThemAgain)
{
    HALVANE_REQUIRE_TOOL("python3");
    prefs->toolbarAction(2);
    // Pairs a pop-up item with the text expected from plistValue(). Item 1 of the assist mode
    // stores False while item 1 of the next three stores True, and the connection mode stores the
    // item's number, so item 2 reads back as "2".
    struct Choice {
        HVPopUpButton* selector;
        int64_t item;
        const char* key;
        const char* plist;
    } choices[] = {
        {prefs->viewerPane().m_controlAssistModeSelector.get(), 1, "assistMode", "False"},
        {prefs->viewerPane().m_pauseViewerOnHideSelector.get(), 1, "pauseViewerOnHide", "True"},
        {prefs->viewerPane().m_autofocusSelector.get(), 1, "isViewerAutofocusEnabled", "True"},
        {prefs->viewerPane().m_backgroundColorSelector.get(), 1, "viewer.blackBackground", "True"},
        {prefs->viewerPane().m_defaultConnectionModeSelector.get(), 2, "kHVSettingsKeyDefaultConnectionMode", "2"},
    };
    for (const Choice& choice : choices) {
        EXPECT_TRUE(choice.selector->performSelectItem(choice.item)) << choice.key;
        EXPECT_EQ(plistValue(settingsFile, choice.key), choice.plist) << choice.key;
    }
    // The switches: one click each turns the stored true to false.
    for (HVButton* box : {prefs->viewerPane().m_enableClipboardNotifierSwitch.get(), prefs->viewerPane().m_enableKeyboardModeIndicatorSwitch.get(),
                          prefs->viewerPane().m_defaultAutosyncClipboardSwitch.get(), prefs->viewerPane().m_enableAutoreconnectSwitch.get()})
        EXPECT_TRUE(box->performClick());
    for (const char* key : {"isClipboardNotifierEnabled", "isInputLockIndicatorEnabled", "isDefaultSyncClipboard",
                            "enableAutoreconnect"})
        EXPECT_EQ(plistValue(settingsFile, key), "False") << key;
    // Another window's write refreshes this one: "Take complete control" is selected again.
    store()->setObjectForKey(YNumber::numberWithBool(true).get(), YStr("assistMode").get());
    // The loop above left assistMode false. The direct write to true makes this call a real change
    // back to false, and the refresh it sets off must bring the selector to item 1.
    prefs->setBoolSetting(false, YStr("assistMode").get());
    EXPECT_EQ(prefs->viewerPane().m_controlAssistModeSelector->indexOfSelectedItem(), 1);
    // The same refresh goes over the other controls as well, so the choices made earlier in the
    // test must still show.
    EXPECT_EQ(prefs->viewerPane().m_pauseViewerOnHideSelector->indexOfSelectedItem(), 1);
    EXPECT_FALSE(prefs->viewerPane().m_defaultAutosyncClipboardSwitch->state());
}

// Drives the general pane first and the security pane after it, checking in the file that each
// stored switch writes under its own key.
TEST_F(PreferencesTest, TheGeneralAndSecuritySwitchesStoreTheirKeys)
{
    HALVANE_REQUIRE_TOOL("python3");
    EXPECT_TRUE(prefs->generalPane().m_showServerListAtStartSwitch->state());
    EXPECT_TRUE(prefs->generalPane().m_showServerListAtStartSwitch->performClick());
    EXPECT_EQ(plistValue(settingsFile, "isShowingServerListAtStart"), "False");
    // The tabs switch is clicked twice, giving False and then True, so both directions are seen to
    // reach the file.
    EXPECT_TRUE(prefs->generalPane().m_autoMergeViewerWindowsSwitch->isEnabled());
    EXPECT_TRUE(prefs->generalPane().m_autoMergeViewerWindowsSwitch->performClick());
    EXPECT_EQ(plistValue(settingsFile, "isAutoMergingViewerWindows"), "False");
    EXPECT_TRUE(prefs->generalPane().m_autoMergeViewerWindowsSwitch->performClick());
    EXPECT_EQ(plistValue(settingsFile, "isAutoMergingViewerWindows"), "True");
    // Installing automatically stores nothing.
    EXPECT_TRUE(prefs->generalPane().m_autoInstallUpdatesSwitch->performClick());
    prefs->toolbarAction(1);
    EXPECT_TRUE(prefs->securityPane().m_offerSavingCredentialsSwitch->state());
    EXPECT_TRUE(prefs->securityPane().m_offerSavingCredentialsSwitch->performClick());
    EXPECT_EQ(plistValue(settingsFile, "kHVSettingsKeySaveCredentialsByDefault"), "False");
    // Crash reports: asked about until the user chooses otherwise, here or in the crash alert.
    EXPECT_EQ(prefs->securityPane().m_crashReportSendingSelector->indexOfSelectedItem(), 0);
    // The selector starts at item 0, so beginning with 2 makes each of the three steps a real
    // change. The item's index is the stored number: item 2 reads back as "2".
    for (int64_t item : {2, 1, 0}) {
        EXPECT_TRUE(prefs->securityPane().m_crashReportSendingSelector->performSelectItem(item));
        EXPECT_EQ(plistValue(settingsFile, "HVCrashReportSending"), std::to_string(item));
    }
    // The loop ends with 0 stored. Writing 2 straight to the store leaves the selector out of it,
    // and the setter call on an unrelated key then has to refresh this pane too.
    store()->setObjectForKey(YNumber::numberWithInt(2).get(), YStr("HVCrashReportSending").get());
    prefs->setBoolSetting(false, YStr("assistMode").get());
    EXPECT_EQ(prefs->securityPane().m_crashReportSendingSelector->indexOfSelectedItem(), 2);
}

TEST_F(PreferencesTest, BetaUpdatesGiveTheUpdaterTheTestingFeedWithoutANotification)
{
    HALVANE_REQUIRE_TOOL("python3");
    ASSERT_NE(HVPlatformHelper::instance(), nullptr);
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    ASSERT_NE(updater, nullptr);
    // The counter has to exist before the first click, or a notification sent by that click would
    // go uncounted.
    settings::test::ChangeCounter changes;
    EXPECT_FALSE(prefs->generalPane().m_receiveBetaUpdatesSwitch->state());
    EXPECT_TRUE(prefs->generalPane().m_receiveBetaUpdatesSwitch->performClick());
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(plistValue(settingsFile, "appcastChannel"), "'testing'");
    // The check interval changes with the channel: 1800 on the testing feed and 86400, 48 times as
    // long, once the second click goes back to the standard one.
    EXPECT_DOUBLE_EQ(updater->checkInterval(), 1800);
    EXPECT_NE(utf8(updater->appcastURL().get()).find("appcast-testing.xml"), std::string::npos);
    EXPECT_TRUE(prefs->generalPane().m_receiveBetaUpdatesSwitch->performClick());
    EXPECT_EQ(plistValue(settingsFile, "appcastChannel"), "'standard'");
    EXPECT_DOUBLE_EQ(updater->checkInterval(), 86400);
    // The updater is shared and outlives this test, so automatic checking is switched off before
    // leaving.
    updater->setAutoCheck(false);
}

TEST_F(PreferencesTest, TurningTheMenuBarIconOffRemovesItAtOnce)
{
    // Named for what it is on this desktop, under the setting's own key.
    EXPECT_EQ(utf8(prefs->generalPane().m_showIconInMenubarSwitch->title()), "Show icon in the system tray");
    // The recorder must be registered before the click, since the click is what makes the pane
    // reach for a tray hook.
    registerTrayIcon();
    // Drops whatever the recorder noted before this point, so that the comparison below sees this
    // click alone.
    gTrayIcon.clear();
    EXPECT_TRUE(prefs->generalPane().m_showIconInMenubarSwitch->performClick());
    // Comparing the whole vector also fails when the icon is hidden twice or shown again in
    // between.
    EXPECT_EQ(gTrayIcon, std::vector<bool>{false});
    // The cast gives null when the stored object is no number, and the assert then ends the test
    // before the value is read.
    auto* number = YCastPtr<YNumber>(stored("isShowingIconInMenubar").get());
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(number->boolValue());
    EXPECT_FALSE(prefs->generalPane().m_showIconInMenubarSwitch->state());
}

// Follows the switch through a full round: off, on with one entry, off again after the entry is
// deleted behind its back, and on again with one entry.
TEST_F(PreferencesTest, TheAutostartSwitchAddsOneEntryAndFollowsItsRemovalFromOutside)
{
    // The helper over this test's own autostart folder.
    YSmartPtr<YAutostartHelperMac> helper = YMake<YAutostartHelperMac>();
    prefs->setAutostartHelper(helper.get());
    prefs->updateAutostartButtonState();
    EXPECT_FALSE(prefs->generalPane().m_autostartSwitch->state());
    EXPECT_EQ(utf8(prefs->generalPane().m_autostartSwitch->title()), "Start Halvane at system startup");
    EXPECT_TRUE(prefs->generalPane().m_autostartSwitch->performClick());
    EXPECT_TRUE(prefs->generalPane().m_autostartSwitch->state());
    EXPECT_EQ(autostartEntries(), 1u);
    // Clicking on again after an outside change adds no second entry.
    std::filesystem::path folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart";
    // The entries are deleted directly on disk, so neither the helper nor the pane is told about
    // it by a call.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    // Nothing here asks the pane to update itself. The run loop is pumped until the switch goes
    // off on its own, which happens only if the folder is being followed.
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return !prefs->generalPane().m_autostartSwitch->state(); }));
    EXPECT_EQ(autostartEntries(), 0u);
    EXPECT_TRUE(prefs->generalPane().m_autostartSwitch->performClick());
    EXPECT_EQ(autostartEntries(), 1u);
    // Null puts the shared helper back, so the pane doesn't go on using one that belongs to this
    // test.
    prefs->setAutostartHelper(nullptr);
}

TEST_F(PreferencesTest, StoredModesThePopUpCannotShowSelectNothingAndStayStored)
{
    // Covers two ways for a value not to fit: the number 7, which matches no item, and a text
    // where a number is expected.
    for (YSmartPtr<YObject> value : {YSmartPtr<YObject>(YNumber::numberWithInt(7)), YSmartPtr<YObject>(YStr("Control"))}) {
        store()->setObjectForKey(value.get(), YStr("kHVSettingsKeyDefaultConnectionMode").get());
        prefs->updateControlsState();
        EXPECT_EQ(prefs->viewerPane().m_defaultConnectionModeSelector->indexOfSelectedItem(), -1);
        // The refresh may only read. If it wrote the empty selection back, the stored value would
        // be lost as soon as the window was shown.
        EXPECT_TRUE(stored("kHVSettingsKeyDefaultConnectionMode")->isEqual(value.get()));
    }
}

// On, the open viewer windows become tabs of one window (another window of the identifier is no
// viewer's and stays out); off, later merges leave them out, and the tabs shown stay.
TEST_F(PreferencesTest, TheTabsSwitchMergesTheOpenViewerWindowsAndOffKeepsThemOut)
{
    // These windows and the plain one below get the same tabbing identifier, so the class name is
    // what sets a viewer apart.
    std::vector<YSmartPtr<HVUIWindow>> viewers{YMake<HVViewerWindow>(), YMake<HVViewerWindow>(), YMake<HVViewerWindow>()};
    YSmartPtr<HVUIWindow> other = YMake<HVUIWindow>(YRect{50, 50, 300, 200});
    for (const YSmartPtr<HVUIWindow>& window : {viewers[0], viewers[1], viewers[2], other}) {
        window->setTabbingIdentifier(YStr("HVWindow").get());
        // Starting from Disallowed makes the later Preferred a result of the click and not a
        // leftover.
        window->setTabbingMode(HVUIWindow::TabbingMode::Disallowed);
        window->makeKeyAndOrderFront();
    }
    // The switch is set to off by hand so that the click below turns it on, whatever state it had
    // before.
    prefs->generalPane().m_autoMergeViewerWindowsSwitch->setState(false);
    EXPECT_TRUE(prefs->generalPane().m_autoMergeViewerWindowsSwitch->performClick());
    const std::vector<HVUIWindow*> tabs = viewers[0]->tabbedWindows();
    ASSERT_EQ(tabs.size(), 3u);
    for (const YSmartPtr<HVUIWindow>& viewer : viewers) {
        EXPECT_EQ(viewer->tabbingMode(), HVUIWindow::TabbingMode::Preferred);
        EXPECT_NE(std::find(tabs.begin(), tabs.end(), viewer.get()), tabs.end());
    }
    // A window that belongs to no tab group reports an empty list and not a list with itself in
    // it.
    EXPECT_TRUE(other->tabbedWindows().empty());
    EXPECT_EQ(other->tabbingMode(), HVUIWindow::TabbingMode::Disallowed);

    EXPECT_TRUE(prefs->generalPane().m_autoMergeViewerWindowsSwitch->performClick());
    for (const YSmartPtr<HVUIWindow>& viewer : viewers) {
        // Both checks belong together: the mode bars the viewer from later merges, while the group
        // of three that already exists stays whole.
        EXPECT_EQ(viewer->tabbingMode(), HVUIWindow::TabbingMode::Disallowed);
        EXPECT_EQ(viewer->tabbedWindows().size(), 3u);
    }
    // The switch acts on the windows that are open, so any left behind could be drawn into a later
    // merge.
    for (const YSmartPtr<HVUIWindow>& window : {viewers[0], viewers[1], viewers[2], other}) window->close();
}

namespace {

// The general pane alone, built on a bare view with no window or controller, over a settings
// store of its own.
class GeneralPaneTest : public testing::Test {
protected:
    // The store is set before build() so that the pane works on its own settings from the start.
    // localize() comes last because it titles the controls that build() creates.
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        general.setSettings(settings);
        general.build(pane.get(), labels, controls);
        general.localize();
    }
    // Takes the fake backend away before the next test. The fixture's members are destroyed only
    // after this has run.
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    YAppSettings* store() const { return settings.get(); }

    // Members are destroyed in reverse order, so the pane object at the end goes first, while the
    // views and the store it works with are still there.
    YSmartPtr<YAppSettings> settings = ownSettingsStore("general-pane");
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 200});
    std::vector<HVView*> labels, controls;
    HVAppSettingsWindowControllerCocoaGeneral general{this};
};

} // namespace

TEST_F(GeneralPaneTest, BuildsItsRowsAndARefreshSetsTheSwitchesFromTheStore)
{
    // The view was made 200 high, so 206 shows that build() sets the height itself.
    EXPECT_EQ(pane->frame().height, 206);
    // Six controls share four labels, so the two columns can't be paired up by index.
    ASSERT_EQ(labels.size(), 4u);
    ASSERT_EQ(controls.size(), 6u);
    EXPECT_EQ(utf8(general.m_updatesLabel->stringValue()), "Updates:");
    EXPECT_EQ(utf8(general.m_autoMergeViewerWindowsSwitch->title()), "Open new viewers as tabs");
    // Lists the switches that map straight to a boolean key. The beta switch is checked apart from
    // them because it is derived from the text stored for the channel.
    const std::pair<const char*, HVButton*> switches[] = {
        {"isShowingIconInMenubar", general.m_showIconInMenubarSwitch.get()},
        {"isShowingServerListAtStart", general.m_showServerListAtStartSwitch.get()},
        {"isAutoMergingViewerWindows", general.m_autoMergeViewerWindowsSwitch.get()},
    };
    // True comes first and false last, so each switch is seen to move both ways, and the store
    // ends with all three keys false.
    for (bool value : {true, false}) {
        for (const auto& [key, box] : switches) YAppSettings::setBoolForKey(store(), value, YStr(key).get());
        store()->setObjectForKey(YStr(value ? "testing" : "standard").get(), YStr("appcastChannel").get());
        general.refresh();
        for (const auto& [key, box] : switches) EXPECT_EQ(box->state(), value) << key;
        EXPECT_EQ(general.m_receiveBetaUpdatesSwitch->state(), value);
    }
    // A click writes its key through the notifying setter.
    EXPECT_TRUE(general.m_showServerListAtStartSwitch->performClick());
    // The loop left this key false, so true can only come from the click.
    EXPECT_TRUE(YAppSettings::boolForKey(store(), YStr("isShowingServerListAtStart").get()));
}
