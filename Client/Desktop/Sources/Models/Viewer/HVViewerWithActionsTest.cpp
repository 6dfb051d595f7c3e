// The viewer's neutral half on a fake session: the timers on the test clock and their end at
// cleanup, pause on hide, reconnects, the screen lock, the player and volume actions, the mode
// actions, the connection information on the pasteboard, close denial and the initial size.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"

#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboard.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/MHVViewResize.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using remote_connection_test::RecordingSession;

namespace {

// A session with the three optional interfaces, recording what the viewer asks of them.
class ViewerFakeSession : public RecordingSession, public MHVScreenLocking, public MHVPlaybackControl, public MHVViewResize {
public:
    YObject* object() const override { return RecordingSession::object(); }
    void* cast(YClassName name) const override
    {
        if (name == MHVScreenLocking::kClassName && offersLocking)
            return const_cast<MHVScreenLocking*>(static_cast<const MHVScreenLocking*>(this));
        if (name == MHVPlaybackControl::kClassName)
            return const_cast<MHVPlaybackControl*>(static_cast<const MHVPlaybackControl*>(this));
        if (name == MHVViewResize::kClassName) return const_cast<MHVViewResize*>(static_cast<const MHVViewResize*>(this));
        return RecordingSession::cast(name);
    }
    // Pauses the connection and, for a playback, the player: one operation for both.
    void pause() override { calls.push_back("pause"); }
    YResult resume() override
    {
        calls.push_back("resume");
        return kYResultOK;
    }
    int32_t closeDenialReason() const override { return denial; }
    YResult sendShortcut(const YString* name, const YString* layout) override
    {
        calls.push_back(std::string("shortcut ") + YUTF8OrEmpty(name) + (layout ? " layout" : ""));
        return kYResultOK;
    }

    bool isScreenLockingSupported() const override { return true; }
    bool isScreenLockStateKnown() const override { return true; }
    void setScreenLocked(bool lock, const YString* message) override
    {
        calls.push_back(std::string(lock ? "lock" : "unlock") + (message ? std::string(" ") + YUTF8OrEmpty(message) : ""));
    }
    bool isScreenLocked() const override { return locked; }

    double position() const override { return 1; }
    double duration() const override { return 10; }
    bool isPlaying() const override { return playing; }
    void play() override
    {
        playing = true;
        calls.push_back("play");
    }
    double volume() const override { return volumeLevel; }
    void setVolume(double volume) override { volumeLevel = volume; }

    bool isProvidingResizeHint() const override { return true; }
    YIntSize resizeHint(int64_t, int64_t, int64_t w, int64_t h) const override { return {w / 2, h / 2}; }
    void setSize(int64_t w, int64_t h) override { calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }

    std::vector<std::string> calls;
    bool offersLocking = true;
    bool locked = false;
    bool playing = false;
    double volumeLevel = 0.5;
    int32_t denial = 0;
};

class ViewerFakeDelegate : public YObject, public MHVViewerDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void attachViewer(HVViewerWithActions*) override { calls.push_back("attach"); }
    void detachViewer() override { calls.push_back("detach"); }
    void viewerActivated() override { calls.push_back("activated"); }
    void viewerDeactivated() override { calls.push_back("deactivated"); }
    void viewerClosed(YDictionary*) override { calls.push_back("closed"); }
    void setObserveMode(bool observe) override
    {
        calls.push_back(observe ? "observe on" : "observe off");
        if (!forced) observing = observe;
    }
    void setRendererScale(float) override {}
    bool isObserving() const override { return observing; }
    bool isObserveOnly() const override { return forced; }
    bool isPlayback() const override { return playback; }
    int32_t keyboardMode() const override { return 2; }
    YString* keyboardProfile() const override { return nullptr; }
    HVRemoteConnection* remoteConnection() const override { return session.get(); }
    HVRemoteConnectionInfo* connectionInfo() const override { return info.get(); }
    HVCommonSettings* settings() const override { return entry.get(); }
    bool recordingEnded() const override { return ended; }
    void playbackSpeedUp() override { calls.push_back("speedUp"); }
    void setDisplayMode(int64_t display, int64_t mode) override
    {
        calls.push_back("mode " + std::to_string(display) + " " + std::to_string(mode));
    }

    std::vector<std::string> calls;
    YSmartPtr<ViewerFakeSession> session;
    YSmartPtr<HVCommonSettings> entry;
    YSmartPtr<HVRemoteConnectionInfo> info;
    bool observing = false, forced = false, playback = false, ended = false;
};

// The concrete half, counting the operations the base calls on it.
class CountingViewer : public HVViewerWithActions {
public:
    explicit CountingViewer(MHVViewerDelegate* delegate) : HVViewerWithActions(delegate) {}
    YSmartPtr<YBitmap> captureScreenshot(YIntSize) override { return nullptr; }
    void activate() override {}
    void close() override {}
    void bringToFront() override {}
    void updateCursor(YBitmap*, YIntPoint, double, YIntPoint) override {}
    void appSettingsChanged() override {}
    void updateConnectionInfo() override { ++connectionInfoUpdates; }
    void updatePlayer(bool force) override { force ? ++forcedPlayerUpdates : ++playerUpdates; }
    void updateRecControl() override { ++recControlUpdates; }
    void updateModels() override { ++modelUpdates; }
    void showObservingNotifier() override { ++observingNotifiers; }
    void requestLockMessage() override { ++lockMessageRequests; }

    int connectionInfoUpdates = 0, playerUpdates = 0, forcedPlayerUpdates = 0, recControlUpdates = 0, modelUpdates = 0,
        observingNotifiers = 0, lockMessageRequests = 0;
};

class ViewerWithActionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        delegate->session = YMake<ViewerFakeSession>();
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        viewer = YMake<CountingViewer>(delegate.get());
    }
    void TearDown() override
    {
        viewer->cleanup();
        setSetting("pauseViewerOnHide", false);
    }
    static void setSetting(const char* key, bool value)
    {
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), value, YStr(key).get());
    }
    std::vector<std::string>& sessionCalls() { return delegate->session->calls; }

    YSmartPtr<ViewerFakeDelegate> delegate = YMake<ViewerFakeDelegate>();
    YSmartPtr<CountingViewer> viewer;
};

// Advances the test clock in 10 ms steps, serving the main loop after each.
void runViewerClock(halvane::test::FakeClock& clock, double seconds)
{
    for (int step = 0; step < int(seconds * 100 + 0.5); ++step) {
        clock.advanceMicroseconds(10000);
        halvane::test::pumpPending();
    }
}

} // namespace

TEST_F(ViewerWithActionsTest, TimersTickOnTheClockAndStopAtCleanup)
{
    halvane::test::FakeClock clock;
    delegate->playback = true;
    viewer->initViewer(false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"attach"}));
    viewer->performAction("connectionInfoShow");
    runViewerClock(clock, 1.05);
    EXPECT_EQ(viewer->playerUpdates, 5);
    EXPECT_EQ(viewer->connectionInfoUpdates, 1);
    EXPECT_EQ(viewer->recControlUpdates, 1);

    // The panel hidden: the statistics still sample, the panel is left alone.
    viewer->performAction("connectionInfoHide");
    runViewerClock(clock, 1.0);
    EXPECT_EQ(viewer->recControlUpdates, 2);
    EXPECT_EQ(viewer->connectionInfoUpdates, 1);

    viewer->cleanup();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"attach", "detach"}));
    EXPECT_FALSE(viewer->isTimerRunning());
    EXPECT_EQ(viewer->delegate(), nullptr);
    const int player = viewer->playerUpdates, rec = viewer->recControlUpdates;
    runViewerClock(clock, 2.0);
    EXPECT_EQ(viewer->playerUpdates, player);
    EXPECT_EQ(viewer->recControlUpdates, rec);
    // After cleanup the session is out of reach: nothing reaches it.
    viewer->windowHidden();
    viewer->autoreconnectStarted(nullptr);
    viewer->performAction("cadSequenceSend");
    EXPECT_FALSE(viewer->isReconnecting());
    EXPECT_TRUE(sessionCalls().empty());
}

TEST_F(ViewerWithActionsTest, HidingPausesOnlyWithTheSettingAndSwitchingItOffResumes)
{
    viewer->windowHidden();
    viewer->windowShown();
    EXPECT_TRUE(sessionCalls().empty());

    setSetting("pauseViewerOnHide", true);
    viewer->readAppSettings();
    halvane::test::LogCapture log;
    viewer->windowHidden();
    viewer->windowShown();
    EXPECT_EQ(sessionCalls(), (std::vector<std::string>{"pause", "resume"}));
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelDebug, "viewer window hidden, pausing connection."));

    viewer->windowHidden();
    setSetting("pauseViewerOnHide", false);
    viewer->readAppSettings();
    EXPECT_EQ(sessionCalls().back(), "resume");
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelDebug, "pause on hide switched to DISABLED, forcing viewer resume."));
    EXPECT_FALSE(viewer->pauseViewerOnHide());
}

TEST_F(ViewerWithActionsTest, ScreenLockAsksForAMessageAndWaitsForTheSession)
{
    EXPECT_TRUE(viewer->canChangeScreenLock());
    viewer->performAction("screenLock");
    EXPECT_EQ(viewer->lockMessageRequests, 1);
    // An empty message locks without one; the lock is pending until the session reports.
    viewer->lockScreenWithMessage(YStr("").get());
    EXPECT_EQ(sessionCalls(), (std::vector<std::string>{"lock"}));
    EXPECT_FALSE(viewer->canChangeScreenLock());
    viewer->screenLockStateReported();
    delegate->session->locked = true;
    EXPECT_TRUE(viewer->isScreenLocked());
    viewer->performAction("screenLock");
    EXPECT_EQ(viewer->lockMessageRequests, 1);

    viewer->performAction("screenUnlock");
    viewer->lockScreenWithMessage(YStr("Back soon").get());
    EXPECT_EQ(sessionCalls(), (std::vector<std::string>{"lock", "unlock", "lock Back soon"}));
    viewer->cancelScreenLock();
    EXPECT_TRUE(viewer->canChangeScreenLock());

    // A session without the interface: no lock, no request.
    delegate->session->offersLocking = false;
    viewer->performAction("screenLock");
    viewer->performAction("screenUnlock");
    EXPECT_EQ(viewer->lockMessageRequests, 1);
    EXPECT_FALSE(viewer->isScreenLockSupported());
}

TEST_F(ViewerWithActionsTest, PlayerActionsClampTheVolumeAndAlwaysRefreshThePlayer)
{
    struct Case {
        const char* action;
        YSmartPtr<YObject> param;
        double before, after;
    };
    const Case cases[] = {
        {"volumeUp", nullptr, 0.95, 1.0},
        {"volumeDown", nullptr, 0.05, 0.0},
        {"volumeUp", nullptr, 0.3, 0.4},
        {"volumeSet", YNumber::numberWithDouble(0.25), 0.9, 0.25},
        // A string is not a number: the volume stays, the player still refreshes.
        {"volumeSet", YStr("0.25"), 0.9, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        delegate->session->volumeLevel = c.before;
        const int refreshes = viewer->forcedPlayerUpdates;
        viewer->performAction(c.action, c.param.get());
        EXPECT_NEAR(delegate->session->volumeLevel, c.after, 1e-9);
        EXPECT_EQ(viewer->forcedPlayerUpdates, refreshes + 1);
    }

    // An ended recording is not restarted by the toggle; speed goes to the session.
    delegate->ended = true;
    viewer->performAction("playPauseToggle");
    EXPECT_TRUE(sessionCalls().empty());
    delegate->ended = false;
    viewer->performAction("playPauseToggle");
    viewer->performAction("speedUp");
    EXPECT_EQ(sessionCalls(), (std::vector<std::string>{"play"}));
    EXPECT_EQ(delegate->calls.back(), "speedUp");
    EXPECT_EQ(viewer->forcedPlayerUpdates, 8);
}

TEST_F(ViewerWithActionsTest, ModeActionsAndTheirParameters)
{
    viewer->performAction("observeModeToggle");
    EXPECT_EQ(viewer->observingNotifiers, 1);
    viewer->performAction("observeModeToggle");
    EXPECT_FALSE(viewer->isObserveMode());
    EXPECT_EQ(viewer->observingNotifiers, 1);

    // A session that forces observing keeps it, and the toggle shows no notifier.
    delegate->forced = true;
    viewer->performAction("observeModeToggle");
    EXPECT_TRUE(viewer->isObserveMode());
    EXPECT_EQ(viewer->observingNotifiers, 1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"observe on", "observe off", "observe off"}));

    // "displayModeSelect" needs both numbers.
    YSmartPtr<YMutableDictionary> mode = YMake<YMutableDictionary>();
    mode->setObjectForKey(YNumber::numberWithInt(2).get(), YStr("displayNum").get());
    viewer->performAction("displayModeSelect", mode.get());
    mode->setObjectForKey(YNumber::numberWithInt(7).get(), YStr("modeID").get());
    viewer->performAction("displayModeSelect", mode.get());
    EXPECT_EQ(delegate->calls.back(), "mode 2 7");
    EXPECT_EQ(delegate->calls.size(), 4u);

    viewer->performAction("cadSequenceSend");
    viewer->performAction("forceQuitSequenceSend");
    EXPECT_EQ(sessionCalls(), (std::vector<std::string>{"shortcut ctrlaltdel", "shortcut force_quit"}));

    viewer->performAction("autofocusSet", YNumber::numberWithBool(true).get());
    EXPECT_TRUE(viewer->isAutofocusEnabled());
    viewer->windowDidBecomeKey();
    EXPECT_NE(delegate->calls.back(), "activated");
    viewer->performAction("autofocusSet", YStr("no").get());
    EXPECT_TRUE(viewer->isAutofocusEnabled());

    viewer->setZoomControlStates(true, false);
    EXPECT_TRUE(viewer->isZoomActualEnabled());
    EXPECT_FALSE(viewer->isZoomFitEnabled());
}

// The view reports its zoom states with every geometry pass; the menus and toolbar are made
// anew only when they changed.
TEST_F(ViewerWithActionsTest, ZoomControlStatesUpdateTheModelsOnlyWhenTheyChange)
{
    const int before = viewer->modelUpdates;
    for (int report = 0; report < 30; ++report) viewer->setZoomControlStates(true, true);
    EXPECT_EQ(viewer->modelUpdates, before + 1);
    viewer->setZoomControlStates(true, false);
    viewer->setZoomControlStates(true, false);
    EXPECT_EQ(viewer->modelUpdates, before + 2);
    EXPECT_TRUE(viewer->isZoomActualEnabled());
    EXPECT_FALSE(viewer->isZoomFitEnabled());
}

TEST_F(ViewerWithActionsTest, UnknownAndMissingActionsAreLogged)
{
    halvane::test::LogCapture log;
    viewer->performAction(static_cast<const YString*>(nullptr), nullptr);
    viewer->performAction("restart");
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelInfo, "action: NULL."));
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelWarn, "unknown action: NULL."));
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelWarn, "unknown action: restart."));
}

// "fileTransfer" hands the VESK settings to whatever opens file managers (the dispatcher): the
// viewer's own entry; without one nothing opens.
TEST_F(ViewerWithActionsTest, FileTransferOpensTheVESKComputersFileManager)
{
    halvane::test::LogCapture log;
    std::vector<HVCommonSettings*> opened;
    int owner = 0;
    HVViewerWithActions::setFileTransferConnector(&owner, [&](HVCommonSettings* s) { opened.push_back(s); });
    YSmartPtr<RFBServerSettings> vesk =
        RFBServerSettings::settingsWithType(YStr("connectionTypeHVP").get(), YStr("Desk").get(), YStr("127.0.0.1").get());
    delegate->entry = vesk;
    viewer->performAction("fileTransfer");
    EXPECT_EQ(opened, std::vector<HVCommonSettings*>{vesk.get()});
    delegate->entry = remote_connection_test::vncEntry("127.0.0.1:5900");
    viewer->performAction("fileTransfer");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.contains("ViewerA", kYLogLevelInfo, "no VESK computer to transfer files with."));
    EXPECT_FALSE(log.contains("ViewerA", kYLogLevelWarn, "unknown action: fileTransfer."));

    // A cloud entry without a VESK connection has nothing to open.
    YSmartPtr<HVCloudSettings> cloud = YMake<HVCloudSettings>(nullptr, nullptr, nullptr);
    EXPECT_EQ(HVViewerWithActions::fileTransferSettings(cloud.get()), nullptr);

    // Only its owner takes the connector away.
    int other = 0;
    HVViewerWithActions::clearFileTransferConnector(&other);
    delegate->entry = vesk;
    viewer->performAction("fileTransfer");
    EXPECT_EQ(opened.size(), 2u);
    HVViewerWithActions::clearFileTransferConnector(&owner);
    viewer->performAction("fileTransfer");
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ViewerWithActionsTest, ReconnectsAreMarkedAndTheInfoGoesToThePasteboard)
{
    viewer->autoreconnectStarted(nullptr);
    EXPECT_TRUE(viewer->isReconnecting());
    viewer->autoreconnectFinished();
    EXPECT_FALSE(viewer->isReconnecting());

    viewer->copyConnectionInfo();
    YSmartPtr<HVPasteboard> pasteboard;
    ASSERT_EQ(HVPasteboardManager::sharedManager()->createPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get(),
                                                                     &pasteboard),
              kYResultOK);
    pasteboard->synchronize();
    HVPasteboard::ItemID item = 0;
    ASSERT_EQ(pasteboard->getItemIdentifier(1, &item), kYResultOK);
    YSmartPtr<YData> data;
    ASSERT_EQ(pasteboard->copyItemFlavorData(item, YStr(HVClipboard::kUTF8TextType).get(), &data), kYResultOK);
    std::string text(static_cast<const char*>(data->bytes()), data->length());
    YSmartPtr<YString> expected = viewer->connectionInfoText();
    EXPECT_EQ(text, expected->UTF8String());
    // Name, address, then the statistics lines.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(ViewerWithActionsTest, ACloseIsDeniedByTheSessionsReason)
{
    EXPECT_EQ(viewer->closeDenialReason(), HVViewerWithActions::kCloseDenialNone);
    delegate->session->denial = 1;
    EXPECT_EQ(viewer->closeDenialReason(), HVViewerWithActions::kCloseDenialFileTransfer);
    EXPECT_TRUE(viewer->isProvidingResizeHint());
    EXPECT_EQ(viewer->resizeHint(0, 0, 800, 600), (YIntSize{400, 300}));
    viewer->setSize(640, 480);
    EXPECT_EQ(sessionCalls().back(), "size 640x480");
}

TEST(ViewerWithActionsInitialSize, StoredContentSizesAreRaisedTruncatedOrIgnored)
{
    struct Case {
        const char* name;
        YSmartPtr<YObject> width, height;
        YIntSize size;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"small raised", YNumber::numberWithDouble(300), YNumber::numberWithDouble(200), {420, 300}},
        {"fractions truncated", YNumber::numberWithDouble(1600.7), YNumber::numberWithDouble(900.2), {1600, 900}},
        {"negative raised", YNumber::numberWithDouble(-50), YNumber::numberWithDouble(-1), {420, 300}},
        {"strings ignored", YStr("800"), YStr("600"), {1024, 768}},
        {"NaN ignored", YNumber::numberWithDouble(nan), YNumber::numberWithDouble(600), {1024, 768}},
        {"infinity ignored", YNumber::numberWithDouble(800), YNumber::numberWithDouble(inf), {1024, 768}},
        {"huge kept for the placement to cap", YNumber::numberWithDouble(1e9), YNumber::numberWithDouble(700),
         {1000000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Desk"),
                                                                                 YStr("127.0.0.1"));
        YSmartPtr<YMutableDictionary> state = YMake<YMutableDictionary>();
        state->setObjectForKey(c.width.get(), YStr("contentWidth").get());
        state->setObjectForKey(c.height.get(), YStr("contentHeight").get());
        YSmartPtr<YMutableDictionary> app = YMake<YMutableDictionary>();
        app->setObjectForKey(state.get(), YStr("windowState").get());
        entry->setAppSpecificSettings(app.get());
        EXPECT_EQ(HVViewerWithActions::initialSize(entry.get()), c.size);
    }
    EXPECT_EQ(HVViewerWithActions::initialSize(nullptr), (YIntSize{1024, 768}));
}
