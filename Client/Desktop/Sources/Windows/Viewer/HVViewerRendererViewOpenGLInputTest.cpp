// The renderer view's input over the viewer scene on Mesa's off-screen OpenGL, the fake toolkit
// and a server connection with a recording session: the button mask through the scene's
// callbacks, forced clicks into an unfocused view, the wheel, the hidden text field's typing,
// deleting and editing commands (also while a recording plays), direct keys released only after
// their presses, entering and leaving with autofocus, a menu dropping the pointer, and the
// trackpad gestures; and its geometry, which drawn frames work out again only after the view's
// size or the framebuffer's changed.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using halvane::test::input::InputFakeSession;
using halvane::test::shell::RecordingConnectionDelegate;
using Lines = std::vector<std::string>;

namespace {

void viewInputSetting(const char* key, bool value)
{
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), value, YStr(key).get());
}

class RendererViewInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        testHome();
        halvane::test::prepareMesaEnvironment();
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        InputFakeSession::install();
        viewInputSetting("isViewerAutofocusEnabled", false);
        viewInputSetting("magnifyGestureGoesToServer", true);
    }
    void TearDown() override
    {
        if (viewer_) viewer_->cleanup();
        viewer_ = nullptr;
        if (connection_) connection_->drop();
        pumpPending();
        HVUIBackend::setShared(nullptr);
    }

    // A viewer of a live, focused session, the scene attached; false when Mesa makes no context.
    bool open(bool playback = false)
    {
        connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), input::inputEntry().get(), nullptr);
        if (playback) connection_->playRecording(YStr("/nonexistent/recording.hvrec"));
        else connection_->establish(false, false);
        session_ = YCastPtr<InputFakeSession>(connection_->remoteConnection());
        if (!session_) return false;
        renderer_ = YCastPtr<HVGLRenderer>(session_->rendererObject().get());
        if (!renderer_) return false;
        renderer_->setDesktopRect({0, 0, 1024, 768});
        session_->reachFramebuffer();
        pumpUntil([&] { return connection_->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; });
        viewer_ = HVCocoaViewer::create(connection_.get());
        viewer_->initViewer(false);
        viewer_->activate();
        if (!view() || !renderer_->isAttached()) return false;
        // The scene lays itself out over its first frames.
        for (int i = 0; i < 3; ++i) {
            view()->renderFrame();
            pumpPending();
        }
        focus(true);
        return true;
    }
    HVViewerRendererViewOpenGL* view() const { return viewer_->rendererView(); }
    void focus(bool focused)
    {
        connection_->setFocused(focused);
        view()->setFocused(focused);
        pumpPending();
        session_->take();
    }
    HVEvent at(double x, double y) const
    {
        HVEvent event;
        event.locationInWindow = view()->convertPointToWindow({x, y});
        return event;
    }
    YIntPoint framebufferAt(double x, double y) const { return renderer_->viewPointToFramebuffer(x, y); }
    std::string pointer(int mask, double x, double y) const
    {
        const YIntPoint p = framebufferAt(x, y);
        return "pointer " + std::to_string(mask) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    // The scene's callbacks come through the main queue: waits for the number of lines.
    Lines sent(size_t count)
    {
        pumpUntil([&] { return session_->lines.size() >= count; }, 5.0);
        pumpPending();
        return session_->take();
    }
    void type(const char* text)
    {
        view()->textField()->userDidEdit(YStr(text).get());
    }

    // Frames drawn as the toolkit draws them, each followed by what it queued.
    void draw(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            view()->drawOpenGL();
            pumpPending();
        }
    }
    // The view's log lines with the text (a geometry pass logs one, and so does each update of the
    // zoom controls).
    static size_t viewLogLines(const LogCapture& log, const std::string& text)
    {
        size_t found = 0;
        for (const LogRecord& record : log.records())
            if (record.tag == "ViewerOpenGLView" && record.message.find(text) != std::string::npos) ++found;
        return found;
    }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerConnection> connection_;
    InputFakeSession* session_ = nullptr;
    HVGLRenderer* renderer_ = nullptr;
    YSmartPtr<HVCocoaViewer> viewer_;
};

#define HALVANE_OPEN_INPUT_VIEWER_OR_SKIP(...)                                                                         \
    HALVANE_REQUIRE(open(__VA_ARGS__), "Mesa made no off-screen OpenGL context here")

TEST_F(RendererViewInputTest, ButtonsGoThroughTheSceneWithTheirMask)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    struct Step {
        const char* what;
        void (HVViewerRendererViewOpenGL::*action)(const HVEvent&);
        int mask;
    };
    const Step steps[] = {
        {"right down", &HVViewerRendererViewOpenGL::rightMouseDown, 4},
        {"right up", &HVViewerRendererViewOpenGL::rightMouseUp, 0},
        {"other down", &HVViewerRendererViewOpenGL::otherMouseDown, 2},
        {"other up", &HVViewerRendererViewOpenGL::otherMouseUp, 0},
        {"left down", &HVViewerRendererViewOpenGL::mouseDown, 1},
        {"right down with left", &HVViewerRendererViewOpenGL::rightMouseDown, 5},
        {"right up with left", &HVViewerRendererViewOpenGL::rightMouseUp, 1},
        {"left up", &HVViewerRendererViewOpenGL::mouseUp, 0},
    };
    view()->mouseEntered(at(200, 150));
    EXPECT_EQ(sent(1), Lines{pointer(0, 200, 150)});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        (view()->*step.action)(at(200, 150));
        EXPECT_EQ(sent(1), Lines{pointer(step.mask, 200, 150)});
        EXPECT_EQ(view()->currentMouseButtonsState(), step.mask);
    }
    // A press outside the view goes nowhere; moves inside go at once.
    view()->mouseDown(at(-10, 150));
    view()->mouseMoved(at(300, 100));
    EXPECT_EQ(sent(1), Lines{pointer(0, 300, 100)});
    // The dragged pointer keeps the left button.
    view()->mouseDown(at(300, 100));
    EXPECT_EQ(sent(1), Lines{pointer(1, 300, 100)});
    view()->mouseDragged(at(320, 110));
    EXPECT_EQ(sent(1), Lines{pointer(1, 320, 110)});
    view()->mouseUp(at(320, 110));
    EXPECT_EQ(sent(1), Lines{pointer(0, 320, 110)});
}

TEST_F(RendererViewInputTest, AClickIntoAnUnfocusedViewIsForcedItsReleaseIsNot)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    focus(false);
    view()->mouseDown(at(100, 100));
    EXPECT_EQ(sent(1), Lines{pointer(1, 100, 100)});
    view()->mouseUp(at(100, 100));
    // The release goes unforced to an unfocused session: dropped there.
    EXPECT_EQ(sent(1), Lines{});
    EXPECT_EQ(view()->currentMouseButtonsState(), 0);
}

TEST_F(RendererViewInputTest, TheWheelScalesLineStepsAndKeepsPreciseDeltas)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    const YIntPoint p = framebufferAt(50, 60);
    const std::string where = std::to_string(p.x) + " " + std::to_string(p.y);
    struct Case {
        const char* what;
        bool precise;
        double lines, points;
        Lines sent;
    };
    const Case cases[] = {
        {"a line step", false, 1.0, 40.0, {"scroll " + where + " 0.0 10.0"}},
        {"a trackpad delta", true, 0.0, 2.5, {"scroll " + where + " 0.0 2.5"}},
        {"nothing", false, 0.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVEvent wheel = at(50, 60);
        wheel.type = kHVEventScrollWheel;
        wheel.hasPreciseScrollingDeltas = c.precise;
        wheel.lineDeltaY = c.lines;
        wheel.scrollingDeltaY = c.points;
        view()->scrollWheel(wheel);
        pumpPending();
        EXPECT_EQ(session_->take(), c.sent);
    }
    // A trackpad scroll the Apple gestures interface takes sends no ordinary scroll.
    HVEvent trackpad = at(50, 60);
    trackpad.hasPreciseScrollingDeltas = true;
    trackpad.scrollingDeltaY = 3;
    trackpad.phase = kHVEventPhaseChanged;
    view()->scrollWheel(trackpad);
    pumpPending();
    const Lines lines = session_->take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("gesture scroll", 0), 0u) << lines[0];

    // A click and a wheel step right after it reach the session in that order, though the
    // click comes back from the scene through the main queue.
    view()->mouseEntered(at(50, 60));
    sent(1);
    view()->mouseDown(at(50, 60));
    view()->mouseUp(at(50, 60));
    HVEvent step = at(50, 60);
    step.type = kHVEventScrollWheel;
    step.lineDeltaY = 1;
    view()->scrollWheel(step);
    EXPECT_EQ(sent(3), (Lines{pointer(1, 50, 60), pointer(0, 50, 60), "scroll " + where + " 0.0 10.0"}));
}

TEST_F(RendererViewInputTest, TheHiddenFieldSendsTextBackSpacesAndSpaceAndKeepsItsPlaceholder)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    HVTextField* field = view()->textField();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(YUTF8OrEmpty(field->stringValue()), " ");
    EXPECT_EQ(view()->window()->firstResponder(), static_cast<HVResponder*>(field));
    LogCapture log;
    struct Step {
        const char* typed;
        Lines sent;
        const char* held;
    };
    const Step steps[] = {
        {" a", {"text a"}, " a"},
        {" ", {"key 0xff08 down", "key 0xff08 up"}, " "},
        // Deleting the placeholder: one BackSpace and the placeholder is back.
        {"", {"key 0xff08 down", "key 0xff08 up"}, " "},
        {"  ", {"key 0x20 down", "key 0x20 up"}, "  "},
        {"   x", {"text  x"}, "   x"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        type(step.typed);
        EXPECT_EQ(session_->take(), step.sent);
        EXPECT_STREQ(YUTF8OrEmpty(field->stringValue()), step.held);
    }
    // Editing keys: the command sends the press, the key's release comes from keyUp.
    EXPECT_TRUE(field->doCommandBySelector("moveLeft:"));
    HVEvent release;
    release.type = kHVEventKeyUp;
    release.keyCode = 123;
    field->keyUp(release);
    EXPECT_TRUE(field->doCommandBySelector("moveBackward:"));
    EXPECT_EQ(session_->take(), (Lines{"key 0xff51 down", "key 0xff51 up"}));
    // No line names what was typed.
    for (const LogRecord& record : log.records()) {
        EXPECT_EQ(record.message.find("0020"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("ff51"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("backspace"), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("space"), std::string::npos) << record.message;
    }
}

// A direct key's release reaches the session only after its press did: Escape that closed a
// menu, its press taken by the menu, releases nothing when its release reaches the field. A press
// the keyboard routing sent itself (the arrow with Command held for the remote computer) is
// released from the field as before.
TEST_F(RendererViewInputTest, ADirectKeysReleaseReachesTheSessionOnlyAfterItsPress)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    HVTextField* field = view()->textField();
    auto release = [&](int32_t keyCode) {
        HVEvent event;
        event.type = kHVEventKeyUp;
        event.keyCode = keyCode;
        field->keyUp(event);
        return session_->take();
    };
    EXPECT_EQ(release(53), Lines{});
    // Held down, the key repeats its press; one release ends it, a second finds nothing held.
    EXPECT_TRUE(field->doCommandBySelector("cancelOperation:"));
    EXPECT_TRUE(field->doCommandBySelector("cancelOperation:"));
    EXPECT_EQ(release(53), (Lines{"key 0xff1b down", "key 0xff1b down", "key 0xff1b up"}));
    EXPECT_EQ(release(53), Lines{});
    // Each key by itself: Return's release does not end a held Up arrow.
    EXPECT_TRUE(field->doCommandBySelector("moveUp:"));
    EXPECT_EQ(release(36), Lines{"key 0xff52 down"});
    EXPECT_EQ(release(126), Lines{"key 0xff52 up"});
    connection_->sendXKeysym(0xFF51, nullptr, false, true);
    EXPECT_EQ(release(123), (Lines{"key 0xff51 down", "key 0xff51 up"}));
}

TEST_F(RendererViewInputTest, WhileARecordingPlaysSpaceAndArrowsControlThePlayer)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP(true);
    LogCapture log;
    type("  ");
    for (const char* command : {"moveLeft:", "moveRight:", "moveUp:", "moveDown:", "cancelOperation:"})
        EXPECT_TRUE(view()->textField()->doCommandBySelector(command));
    Lines actions;
    for (const LogRecord& record : log.records())
        if (record.tag == "ViewerA") actions.push_back(record.message);
    for (const char* action : {"action: playPauseToggle.", "action: speedDown.", "action: speedUp.", "action: volumeUp.",
                               "action: volumeDown."})
        EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
    // The session takes no keys during playback (Escape is offered and dropped).
    EXPECT_EQ(session_->take(), Lines{});
}

TEST_F(RendererViewInputTest, EnteringWithAutofocusTakesTheFocusAndLeavingGivesItBack)
{
    viewInputSetting("isViewerAutofocusEnabled", true);
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    focus(false);
    delegate_->events.clear();
    view()->mouseEntered(at(10, 10));
    EXPECT_TRUE(view()->isMouseIn());
    EXPECT_EQ(delegate_->all(), "[focused 13]");
    connection_->setFocused(true);
    view()->setFocused(true);
    view()->mouseExited(at(-1, 10));
    EXPECT_FALSE(view()->isMouseIn());
    EXPECT_EQ(delegate_->all(), "[focused 13][unfocused 13]");

    // A window that is not key: not marked inside, the arrow, no focus request.
    auto other = YMake<HVUIWindow>(YRect{500, 500, 100, 100});
    other->makeKeyAndOrderFront();
    focus(false);
    delegate_->events.clear();
    view()->mouseEntered(at(10, 10));
    EXPECT_FALSE(view()->isMouseIn());
    EXPECT_EQ(view()->cursor(), HVCursor::arrowCursor());
    EXPECT_EQ(delegate_->all(), "");
    other->close();
}

TEST_F(RendererViewInputTest, AnOpeningMenuDropsThePointer)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    view()->mouseDown(at(100, 100));
    sent(1);
    ASSERT_EQ(view()->currentMouseButtonsState(), 1);
    HVMenu::didBeginTracking();
    EXPECT_EQ(view()->currentMouseButtonsState(), 0);
    EXPECT_FALSE(view()->isMouseIn());
}

TEST_F(RendererViewInputTest, GesturesReachTheSessionAndMagnifyFollowsItsSetting)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    const YIntPoint p = framebufferAt(80, 90);
    const std::string where = std::to_string(p.x) + " " + std::to_string(p.y);
    HVEvent gesture = at(80, 90);
    gesture.subtype = 8;
    gesture.phase = kHVEventPhaseBegan;
    view()->magnifyWithEvent(gesture);
    gesture.phase = kHVEventPhaseChanged;
    gesture.magnification = 0.5;
    view()->magnifyWithEvent(gesture);
    gesture.phase = kHVEventPhaseEnded;
    view()->magnifyWithEvent(gesture);
    gesture.phase = kHVEventPhaseChanged;
    gesture.rotation = 12.5;
    view()->rotateWithEvent(gesture);
    view()->smartMagnifyWithEvent(gesture);
    view()->quickLookWithEvent(gesture);
    gesture.swipeDeltaX = -1;
    view()->swipeWithEvent(gesture);
    EXPECT_EQ(session_->take(), (Lines{"gesture start 8 " + where, "gesture magnify " + where + " 0.50",
                                       "gesture end 8 " + where, "gesture rotate " + where + " 12.50",
                                       "gesture smartMagnify " + where, "gesture lookup " + where,
                                       "gesture swipe 8 4 0 0 " + where + " -1.0 12.5"}));

    viewInputSetting("magnifyGestureGoesToServer", false);
    view()->updateAppSettings(false);
    view()->magnifyWithEvent(gesture);
    view()->rotateWithEvent(gesture);
    EXPECT_EQ(session_->take(), Lines{"gesture rotate " + where + " 12.50"});
}

TEST_F(RendererViewInputTest, FramesWorkTheGeometryOutOnlyAfterTheViewOrTheFramebufferChanged)
{
    HALVANE_OPEN_INPUT_VIEWER_OR_SKIP();
    draw(3);
    LogCapture log;
    draw(60);
    EXPECT_EQ(viewLogLines(log, ", optimal scale:"), 0u);
    EXPECT_EQ(viewLogLines(log, "updating zoom controls"), 0u);

    // Of the framebuffer's shape, so that the window keeps its own.
    view()->setFrameSize({800, 600});
    draw(30);
    EXPECT_EQ(viewLogLines(log, "RESHAPE: 800 x 600, optimal scale: 0.781."), 1u) << log.messagesOf("ViewerOpenGLView");
    EXPECT_EQ(viewLogLines(log, ", optimal scale:"), 1u);

    // The session's framebuffer resized, no notification telling the view.
    renderer_->setDesktopRect({0, 0, 800, 600});
    draw(30);
    EXPECT_EQ(viewLogLines(log, "RESHAPE: 800 x 600, optimal scale: 1.000."), 1u) << log.messagesOf("ViewerOpenGLView");
    EXPECT_EQ(viewLogLines(log, ", optimal scale:"), 2u);
    EXPECT_GE(viewLogLines(log, "updating zoom controls"), 2u);
}

} // namespace
