// The Cocoa viewer of a session that plays a recording or delivers print jobs, on the fake back
// end with the real renderer on Mesa: the player panel is in the scene only for a playback and
// shows the player's state on each player update, restart shows "Loading..."; a print job of the
// session reaches the viewer's print jobs, none after cleanup, and a PDF one shows the print
// sheet on the viewer's window.

#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Printing/HVViewerPrintJobs.h"
#include "Client/Desktop/Sources/Windows/Printing/PrintJobsTestSupport.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVPlayerPanel.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/ViewerWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVPrinting.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLRoundedRectLabel.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A session that plays a recording of 1:02:05 and offers printing.
class PlaybackSession : public halvane::test::ViewerWindowFakeSession, public MHVPlaybackControl, public MHVPrinting {
public:
    // The base is named because an unqualified call here would call this override again without
    // end.
    YObject* object() const override { return ViewerWindowFakeSession::object(); }
    void* cast(YClassName name) const override
    {
        // A void pointer has to carry the address of the interface's own part of the object. With
        // several bases that address can differ from this, so each interface is reached by a
        // static_cast before the pointer loses its type.
        if (name == MHVPlaybackControl::kClassName)
            return const_cast<MHVPlaybackControl*>(static_cast<const MHVPlaybackControl*>(this));
        if (name == MHVPrinting::kClassName) return const_cast<MHVPrinting*>(static_cast<const MHVPrinting*>(this));
        return ViewerWindowFakeSession::cast(name);
    }
    void pause() override { playing = false; }
    // In seconds: 3725 is 3600 + 2 x 60 + 5, which the panel shows as "1:02:05". It is fixed, so
    // play and pause leave it alone.
    double position() const override { return 3725; }
    double duration() const override { return 7200; }
    bool isPlaying() const override { return playing; }
    void play() override { playing = true; }
    double volume() const override { return level; }
    void setVolume(double volume) override { level = volume; }
    bool isCutShort() const override { return cutShort; }
    // As the session thread raises it.
    void deliver(const char* bytes)
    {
        // The handlers are called with the session mutex held. Tests pump the run loop after this
        // call before they look for its effect.
        std::lock_guard<YMutexInline> lock(sessionMutex());
        // strlen leaves out the closing zero, so "not a PDF" counts 9 bytes; a document with a
        // zero byte in it would end there.
        YSmartPtr<YData> document = YData::dataWithBytes(bytes, strlen(bytes));
        onPrintJob.call(YStr("job").get(), document.get());
    }
    bool playing = true;
    // The player's volume as a double; the panel holds a float, so the test compares the two with
    // a float tolerance.
    double level = 0.7;
    bool cutShort = false;
};

// Stands in for the owner of the viewer: it counts restarts, and a test decides through ended when
// the recording is over.
class PlaybackDelegate : public halvane::test::ViewerWindowFakeDelegate {
public:
    YSmartPtr<YString> playbackSpeedName() const override { return YStr("2x"); }
    void restartPlayback() override { ++restarts; }
    bool recordingEnded() const override { return ended; }
    int restarts = 0;
    bool ended = false;
};

class CocoaViewerPlaybackTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        halvane::test::prepareMesaEnvironment();
        backend = HVFakeBackend::install();
        // One screen 1440 x 900 whose visible frame is 25 points shorter: 900 - 25 = 875.
        backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVESK"), YStr("live.hvrec"), YStr(""));
        // Kept under its own type, so that tests reach playing, level and deliver; the delegate
        // holds the same object.
        session = YMake<PlaybackSession>();
        delegate->session = session;
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        renderer = YMake<HVGLRenderer>();
        // The size must not be empty, or the viewer would set no initial scale.
        renderer->setDesktopRect({0, 0, 1024, 768});
        // Has to happen before open, as the viewer builds its view over the session's renderer.
        session->setRenderer(renderer.get());
    }
    void TearDown() override
    {
        // There is no viewer if the test ended before open, and some tests have already cleaned
        // theirs up, so cleanup has to bear a second call.
        if (viewer) viewer->cleanup();
        viewer = nullptr;
        // What is still queued runs while the fake back end is installed; only then is the back
        // end taken away.
        halvane::test::pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    // False means that no OpenGL context came about. The view is missing after a renderer failure,
    // so each pointer is checked before the next is used.
    bool open()
    {
        viewer = HVCocoaViewer::create(delegate.get());
        viewer->initViewer(false);
        viewer->activate();
        return viewer->rendererView() && viewer->rendererView()->renderer() &&
               viewer->rendererView()->renderer()->isAttached();
    }
    // A label without text gives an empty string. The local value keeps the text alive while it is
    // copied.
    static std::string text(YGLTextLabel* label)
    {
        YSmartPtr<YString> value = label->text();
        return value && value->UTF8String() ? value->UTF8String() : "";
    }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<PlaybackDelegate> delegate = YMake<PlaybackDelegate>();
    YSmartPtr<PlaybackSession> session;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<HVCocoaViewer> viewer;
};

#define HALVANE_OPEN_VIEWER_OR_SKIP()                                                                                  \
    HALVANE_REQUIRE(open(), "Mesa made no off-screen OpenGL context here")

TEST_F(CocoaViewerPlaybackTest, ThePanelIsInTheSceneOnlyForAPlaybackAndShowsThePlayersState)
{
    delegate->playback = true;
    HALVANE_OPEN_VIEWER_OR_SKIP();
    HVPlayerPanel* panel = viewer->playerPanel();
    ASSERT_TRUE(panel);
    // The very panel the viewer owns has to be in the scene, not just some panel.
    EXPECT_EQ(renderer->panel(), panel->panel());
    viewer->updatePlayer(false);
    halvane::test::pumpPending();
    EXPECT_EQ(text(panel->positionLabel()), "1:02:05");
    EXPECT_EQ(text(panel->durationLabel()), "2:00:00");
    EXPECT_EQ(text(panel->speedLabel()), "2x");
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_FLOAT_EQ(panel->volume(), 0.7f);
    // The panel's buttons drive the player through the viewer's actions.
    panel->muteButton()->click();
    // Muting sets the player's own volume to zero, and the panel follows without a further
    // updatePlayer.
    EXPECT_EQ(session->level, 0.0);
    EXPECT_FLOAT_EQ(panel->volume(), 0.0f);
    panel->playButton()->click();
    // The session was playing, so this click pauses it.
    EXPECT_FALSE(session->playing);
    EXPECT_FALSE(panel->isPlaying());
    panel->restartButton()->click();
    // A restart goes to the delegate, unlike play and volume, which act on the session.
    EXPECT_EQ(delegate->restarts, 1);
    viewer->cleanup();
    // The panel holds the viewer, so cleanup has to drop it both here and from the scene; the
    // local pointer is not used from here on.
    EXPECT_FALSE(viewer->playerPanel());
    EXPECT_FALSE(renderer->panel());
}

TEST_F(CocoaViewerPlaybackTest, ARecordingCutShortSaysSoWhenItEnds)
{
    delegate->playback = true;
    session->cutShort = true;
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // Looks the notifier up anew at each call; no notifier, no label and an empty text all give
    // "".
    auto notice = [&] {
        HVGLNotifier* notifier = renderer->textNotifier();
        return notifier && notifier->label() ? text(notifier->label()) : std::string();
    };
    viewer->updatePlayer(false);
    EXPECT_EQ(notice(), "") << "nothing before the end";
    delegate->ended = true;
    viewer->updatePlayer(false);
    EXPECT_EQ(notice(), "The recording was cut short: it ends here");
    // Once at its end, not at every update of the panel.
    renderer->textNotifier()->label()->setText(YStr("").get());
    viewer->updatePlayer(false);
    EXPECT_EQ(notice(), "");
    // A whole recording's end says nothing.
    session->cutShort = false;
    delegate->ended = false;
    // This update lets the viewer see the recording running again. Without it the end would be the
    // one already announced, and the silence below would prove nothing about cutShort.
    viewer->updatePlayer(false);
    delegate->ended = true;
    viewer->updatePlayer(false);
    EXPECT_EQ(notice(), "");
}

TEST_F(CocoaViewerPlaybackTest, ALiveSessionHasAPanelOutsideTheScene)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // The panel exists for a live session too; only its place in the scene depends on a playback.
    ASSERT_TRUE(viewer->playerPanel());
    EXPECT_FALSE(renderer->panel());
}

TEST_F(CocoaViewerPlaybackTest, TheSessionsPrintJobsReachTheViewerUntilCleanup)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    halvane::test::LogCapture log;
    session->deliver("not a PDF");
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return log.contains("CocoaViewer", kYLogLevelDebug, "got printer data: 9 bytes."); }));
    // Nothing is pumped in between, so the warning has to come from the same delivery as the line
    // above.
    EXPECT_TRUE(log.contains("CocoaViewer", kYLogLevelWarn, "CGPDFDocumentCreateWithProvider error."));
    viewer->cleanup();
    // Without this the first job's line would still be found below.
    log.clear();
    session->deliver("late");
    // An absent event cannot be waited for, so the test runs everything pending and then looks.
    halvane::test::pumpPending();
    EXPECT_FALSE(log.contains("CocoaViewer", kYLogLevelDebug, "got printer data"));
}

// A PDF job of the session shows the print sheet on the viewer's window (no print server here,
// so it offers none); cancelling the sheet ends the job.
TEST_F(CocoaViewerPlaybackTest, APrintJobShowsThePrintSheetOnTheViewersWindow)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // The 1 replaces a value already in the environment; it is set before the job arrives, as the
    // sheet follows from that.
    setenv("CUPS_SERVER", "127.0.0.1:9", 1);
    // deliver measures with strlen, so the PDF text must hold no zero byte.
    session->deliver(halvane::test::pdfWithTitle("(Report)").c_str());
    HVUIWindow* window = viewer->windowController()->window();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return window->attachedSheet() != nullptr; }));
    EXPECT_TRUE(viewer->printJobs()->waitingJob());
    YSmartPtr<HVButton> cancel;
    // The button is found by its title among the sheet's direct subviews. Title and characters are
    // checked for null first, since a std::string must not be made from a null pointer.
    for (const YSmartPtr<HVView>& view : window->attachedSheet()->contentView()->subviews())
        if (auto* button = YCastPtr<HVButton>(view.get()); button && button->title() && button->title()->UTF8String() &&
                                                            std::string(button->title()->UTF8String()) == "Cancel")
            cancel = button;
    ASSERT_TRUE(cancel);
    makeFakeRoleDriver()->click(cancel.get());
    // Checked without pumping: the click itself has to end both the sheet and the waiting job.
    EXPECT_FALSE(window->attachedSheet());
    EXPECT_FALSE(viewer->printJobs()->waitingJob());
    unsetenv("CUPS_SERVER");
}

} // namespace
