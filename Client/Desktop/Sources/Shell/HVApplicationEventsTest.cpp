// The keyboard from the application's events to the sessions, over the dispatcher with recording
// sessions and the fake toolkit: the modifier record (left and right apart, repaired by later
// flags), Caps Lock followed between events, which keys go to the session at once and which pass
// to the viewer, the keyboard lock of the raw mode with all shortcuts, and the dispatcher's
// routing (presses to the focused session, releases to every session, nothing for SSH entries).

#include "Client/Desktop/Sources/Shell/HVApplicationEvents.h"

#include "Client/Desktop/Sources/Shell/HVEventsHelper.h"
#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/HVMultiWindowMouseTarget.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using halvane::test::input::InputFakeSession;
using halvane::test::input::InputRecordingViewer;
using halvane::test::shell::SwitchablePolicy;
using Lines = std::vector<std::string>;

namespace {

// Mac key codes and X keysyms the tests press.
constexpr int32_t kAppEventsKeyA = 0x00, kAppEventsKeyC = 0x08, kAppEventsKeyQ = 0x0C;
constexpr int32_t kAppEventsKeyF5 = 0x60, kAppEventsKeyPageUp = 0x74, kAppEventsKeyHome = 0x73;
constexpr int32_t kAppEventsKeyLeft = 0x7B, kAppEventsKeyUp = 0x7E;

// Builds a key event whose flags are the event's own; the fake toolkit's modifierFlags stay as
// they are, so a test can make the two differ. With null characters the event's text is left
// unset.
HVEvent appEventsKey(bool down, int32_t keyCode, uint32_t flags, const char* characters = nullptr)
{
    HVEvent event;
    event.type = down ? kHVEventKeyDown : kHVEventKeyUp;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    if (characters) event.characters = YStr(characters);
    return event;
}

// The key code says which physical key moved and the flags give the state after it. The flag is
// shared by both sides: with both Shift keys down, releasing the left one still arrives with the
// Shift flag set.
HVEvent appEventsFlags(int32_t keyCode, uint32_t flags)
{
    HVEvent event;
    event.type = kHVEventFlagsChanged;
    event.keyCode = keyCode;
    event.modifierFlags = flags;
    return event;
}

// A move carries flags without any key, which is how the tests show that a later, unrelated event
// is enough to correct the modifier record and Caps Lock.
HVEvent appEventsMouseMoved(uint32_t flags)
{
    HVEvent event;
    event.type = kHVEventMouseMoved;
    event.modifierFlags = flags;
    return event;
}

// Runs the shared events object against a dispatcher, a window and sessions made anew for each
// test. The order within a test matters: open() gives a session, focus() points the keys at it,
// send() feeds one event, and session->take() returns and empties what the session was sent.
class ApplicationEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        SwitchablePolicy::install();
        InputFakeSession::install();
        fake_ = HVFakeBackend::install();
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
        // Viewers are kept in the order they are made, so viewers_[0] belongs to the first session
        // opened. The lambda holds the fixture's address, so TearDown has to clear the creator
        // before the fixture goes.
        HVDispatcher::setViewerCreator([this](HVServerConnection* connection, bool) {
            YSmartPtr<InputRecordingViewer> viewer = YMake<InputRecordingViewer>(connection);
            viewers_.push_back(viewer);
            return YSmartPtr<HVViewerWithActions>(viewer.get());
        });
        // The events object is shared by the whole process, so modifiers, Caps Lock or a lock left
        // by an earlier test are forgotten here. Setting the dispatcher sends the keys to this
        // fixture's one instead of the shared one.
        events_->reset();
        events_->setDispatcher(dispatcher_);
        window_ = YMake<HVUIWindow>(YRect{0, 0, 400, 300});
        // The keyboard lock grabs on the key window, so one has to exist before a session in the
        // locking mode gets the focus.
        window_->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // Comes before the window is closed, since a lock still held would keep a reference to
        // window_ as its grabbed window.
        events_->reset();
        window_->close();
        dispatcher_->terminate();
        HVDispatcher::setViewerCreator(nullptr);
    }

    // A session open to its first framebuffer.
    InputFakeSession* open()
    {
        dispatcher_->connectToServer(input::inputEntry().get(), false, false);
        // The record just added is the last one, so a second open() works on index 1 and leaves
        // the session at index 0 alone.
        HVConnection* record = dispatcher_->connectionAtIndex(dispatcher_->connections()->count() - 1);
        auto* session = YCastPtr<InputFakeSession>(record->serverConnection()->remoteConnection());
        if (!session) return nullptr;
        session->reachFramebuffer();
        HVServerConnection* connection = record->serverConnection();
        // The connection's state follows the session's only as the run loop turns, so the helper
        // pumps until it has arrived. Without the wait a test could focus a connection that is not
        // yet open.
        pumpUntil([&] { return connection->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; });
        // Drops whatever opening sent, so a test's first take() shows only what the test itself
        // caused.
        session->take();
        return session;
    }
    HVServerConnection* connectionOf(uint64_t index) { return dispatcher_->connectionAtIndex(index)->serverConnection(); }
    // Focusing sends lines of its own, such as the release of the remote pointer buttons, and they
    // are thrown away here. A test that wants to see them calls connectionFocused itself.
    void focus(uint64_t index, InputFakeSession* session)
    {
        dispatcher_->connectionFocused(connectionOf(index));
        session->take();
    }
    bool send(const HVEvent& event) { return events_->sendEvent(event, window_); }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
    HVApplicationEvents* events_ = HVApplicationEvents::shared();
    std::vector<YSmartPtr<InputRecordingViewer>> viewers_;
    YSmartPtr<HVUIWindow> window_;
};

TEST_F(ApplicationEventsTest, TheModifierRecordKeepsLeftAndRightApartAndTellsEachChangeOnce)
{
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    focus(0, session);
    LogCapture log;
    // All three events carry the same Shift flag, so only the key code tells them apart. Left goes
    // down, right goes down, and then 0x38 comes again while the left is on record as held: that
    // is the left key's release, with the flag kept up by the right one.
    EXPECT_FALSE(send(appEventsFlags(0x38, kHVEventModifierShift)));
    EXPECT_FALSE(send(appEventsFlags(0x3C, kHVEventModifierShift)));
    EXPECT_FALSE(send(appEventsFlags(0x38, kHVEventModifierShift)));
    EXPECT_FALSE(events_->modifierState(HVApplicationEvents::kShiftLeft));
    EXPECT_TRUE(events_->modifierState(HVApplicationEvents::kShiftRight));
    // Only the dispatcher's modifier lines are kept, so that other log output does not disturb the
    // comparison. Three events must give exactly three lines, one for each change.
    Lines told;
    for (const LogRecord& record : log.records())
        if (record.message.rfind("APP: modifier", 0) == 0) told.push_back(record.message);
    EXPECT_EQ(told, (Lines{"APP: modifier [modifier_shift] changed state, pressed 1.",
                           "APP: modifier [modifier_shift_right] changed state, pressed 1.",
                           "APP: modifier [modifier_shift] changed state, pressed 0."}));
    // Both names give the remote Shift: it stays held while the right key is.
    EXPECT_EQ(session->take(), (Lines{"key 0xffe1 down"}));

    // Unknown modifier keys and the key code of the command-tab case change nothing.
    log.clear();
    // Both events keep the Shift flag set, in step with the right Shift still held; a cleared flag
    // would count as a missed release and change the record.
    send(appEventsFlags(0x40, kHVEventModifierShift));
    send(appEventsFlags(0, kHVEventModifierShift));
    EXPECT_TRUE(log.contains("App", kYLogLevelInfo, "unknown modifier, VK 0x40."));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "after-cmd-tab case."));
    EXPECT_TRUE(events_->modifierState(HVApplicationEvents::kShiftRight));
    EXPECT_EQ(session->take(), Lines{});
}

// Covers a modifier whose release event got lost, for example to another program. The record must
// not stay stuck, and the remote side must get the release as well.
TEST_F(ApplicationEventsTest, AMissedReleaseIsRepairedByTheNextEventAndReleasedOnEverySession)
{
    InputFakeSession* first = open();
    InputFakeSession* second = open();
    ASSERT_TRUE(first && second);
    focus(0, first);
    // Empties the second session's lines first, so that the empty result at the end speaks only
    // for the repair.
    second->take();
    send(appEventsFlags(0x3A, kHVEventModifierOption));
    const Lines pressed = first->take();
    ASSERT_EQ(pressed.size(), 1u);
    // The keysym sent for Option is taken from the press instead of being written down here:
    // cutting \" down\" from the line leaves \"key 0x...\", and the release must be that same text
    // with \" up\".
    const std::string altKey = pressed[0].substr(0, pressed[0].size() - std::string(" down").size());
    LogCapture log;
    // The release never came; a move without the flag repairs the record.
    EXPECT_FALSE(send(appEventsMouseMoved(0)));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "alt state conflict: 0 1 0, releasing."));
    EXPECT_FALSE(events_->modifierState(HVApplicationEvents::kAltLeft));
    EXPECT_EQ(first->take(), Lines{altKey + " up"});
    // The unfocused session held nothing, so its release sends nothing, but it was told.
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "releasing modifier on all connections."));
    EXPECT_EQ(second->take(), Lines{});
}

TEST_F(ApplicationEventsTest, KeysGoToTheSessionOrPassToTheViewerByTheirKind)
{
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    // Without a focused session every key passes.
    EXPECT_FALSE(send(appEventsKey(true, kAppEventsKeyF5, 0)));
    focus(0, session);

    // Each row is a press without modifiers. A consumed key must reach the session as exactly one
    // keysym, and a key that passes must leave the session with nothing, or it would be typed
    // twice once the viewer handles it.
    struct Case {
        const char* what;
        int32_t keyCode;
        bool consumed;
        Lines sent;
    };
    const Case cases[] = {
        {"F5", kAppEventsKeyF5, true, {"key 0xffc2 down"}},
        {"Page Up", kAppEventsKeyPageUp, true, {"key 0xff55 down"}},
        {"Home", kAppEventsKeyHome, false, {}},
        {"Left", kAppEventsKeyLeft, false, {}},
        {"Up", kAppEventsKeyUp, false, {}},
        {"a", kAppEventsKeyA, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(appEventsKey(true, c.keyCode, 0)), c.consumed);
        EXPECT_EQ(session->take(), c.sent);
    }

    // A key code without a keysym is dropped with a warning.
    LogCapture log;
    // 200 is 00c8 in the hexadecimal of the log line. The result is true although nothing was
    // sent: the key is swallowed, so no window gets it either.
    EXPECT_TRUE(send(appEventsKey(true, 200, 0)));
    EXPECT_TRUE(log.contains("App", kYLogLevelWarn, "cannot convert keyCode 00c8 to xKeysym."));
    EXPECT_EQ(session->take(), Lines{});
    // No line names the key.
    send(appEventsKey(true, kAppEventsKeyA, 0, "a"));
    // 0x61 is the keysym of the letter just pressed. Searching every captured line for it checks
    // the rule that typed text does not leak into the log.
    for (const LogRecord& record : log.records())
        EXPECT_EQ(record.message.find("0x61"), std::string::npos) << record.message;
}

// A plain letter passes to the viewer, but with Control held it goes to the session directly. If
// Control comes up first, the letter's release carries no Control flag any more, so the list of
// keysyms pressed under Control decides that it follows its press to the session.
TEST_F(ApplicationEventsTest, ControlKeysGoAsKeysymsAndAReleaseAfterControlStillReachesTheSession)
{
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    focus(0, session);
    send(appEventsFlags(0x3B, kHVEventModifierControl));
    LogCapture log;
    EXPECT_TRUE(send(appEventsKey(true, kAppEventsKeyC, kHVEventModifierControl, "c")));
    // Key repeat keeps the keysym in the list once.
    EXPECT_TRUE(send(appEventsKey(true, kAppEventsKeyC, kHVEventModifierControl, "c")));
    // Two presses went to the session, yet the list holds 0x63 once. One release therefore empties
    // it; a second entry would stay behind and claim a later release of the same letter.
    EXPECT_EQ(events_->keysPressedWithCtrlPressed(), std::vector<uint16_t>{'c'});
    send(appEventsFlags(0x3B, 0));
    EXPECT_TRUE(send(appEventsKey(false, kAppEventsKeyC, 0, "c")));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "button, previously pressed with ctrl released, send keysym."));
    EXPECT_TRUE(events_->keysPressedWithCtrlPressed().empty());
    EXPECT_EQ(session->take(), (Lines{"key 0xffe3 down", "key 0x63 down", "key 0x63 down", "key 0xffe3 up", "key 0x63 up"}));
}

TEST_F(ApplicationEventsTest, CommandQGoesToTheMenuWhenCommandIsSuppressedElseToTheSession)
{
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    focus(0, session);
    YSmartPtr<YMutableDictionary> map = YMutableDictionary::dictionary();
    // The mapping's key is the local modifier and its value the remote one, so this sends Command
    // to nothing. Command-Q then has no meaning for the session and is left to the local side.
    map->setObjectForKey(YStr("modifier_null"), YStr("modifier_cmd"));
    session->setModifierMapping(map);
    LogCapture log;
    send(appEventsFlags(0x37, kHVEventModifierCommand));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "suppressing local modifier."));
    EXPECT_FALSE(send(appEventsKey(true, kAppEventsKeyQ, kHVEventModifierCommand, "q")));
    EXPECT_EQ(session->take(), Lines{});
    // Command is released before the mapping changes, so that the next press counts as a new
    // change of the record and is sent under the new mapping.
    send(appEventsFlags(0x37, 0));

    // The same dictionary is changed in place and not set again, so the Control keysym 0xffe3
    // expected below depends on the session still using this object.
    map->setObjectForKey(YStr("modifier_ctrl"), YStr("modifier_cmd"));
    send(appEventsFlags(0x37, kHVEventModifierCommand));
    EXPECT_TRUE(send(appEventsKey(true, kAppEventsKeyQ, kHVEventModifierCommand, "q")));
    EXPECT_EQ(session->take(), (Lines{"key 0xffe3 down", "key 0x71 down"}));
}

TEST_F(ApplicationEventsTest, CapsLockChangedElsewhereIsReportedWithTheFirstEvent)
{
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    focus(0, session);
    // The toolkit's flags say Caps Lock is on while the event below carries no flags at all, so
    // the change can only be found by asking the toolkit.
    fake_->modifierFlags = kHVEventModifierCapsLock;
    send(appEventsMouseMoved(0));
    // Caps Lock is a toggle on the remote side, so one change is sent as a full press and release.
    // Turning it off gives the same pair again, and a further event without a change sends
    // nothing.
    EXPECT_EQ(session->take(), (Lines{"key 0xffe5 down", "key 0xffe5 up"}));
    send(appEventsMouseMoved(0));
    EXPECT_EQ(session->take(), Lines{});
    fake_->modifierFlags = 0;
    send(appEventsMouseMoved(0));
    EXPECT_EQ(session->take(), (Lines{"key 0xffe5 down", "key 0xffe5 up"}));
}

// Follows the lock through its whole life: the focus switches it on, modifiers and keys are
// treated differently while it holds, and losing the focus gives the keyboard back.
TEST_F(ApplicationEventsTest, TheRawModeWithAllShortcutsGrabsTheKeyboardWhileFocused)
{
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    // The mapper is shared beyond this test, so the mode found here is put back at the end.
    const int32_t mode = mapper->mode(YStr("other"));
    // Set before the session is opened; the assertion on keyboardMode() below makes sure that the
    // test's entry really takes its mode from this name.
    mapper->setMode(YStr("other"), HVServerConnection::kKeyboardModeRawAllShortcuts);
    InputFakeSession* session = open();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(connectionOf(0)->keyboardMode(), HVServerConnection::kKeyboardModeRawAllShortcuts);
    YSmartPtr<HVEventsHelper> helper = HVEventsHelper::instance();
    ASSERT_NE(helper, nullptr);

    LogCapture log;
    focus(0, session);
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "enabling global input lock."));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "kbdLock activated."));
    EXPECT_TRUE(HVFakeBackend::peerOf(window_.get())->keyboardGrabbed);
    log.clear();
    // Locking again while locked must do nothing. The log was cleared just before, so an
    // activation line could only come from this second call.
    helper->lockKeyboard();
    EXPECT_FALSE(log.contains("App", kYLogLevelDebug, "kbdLock activated."));

    // While locked a suppressed modifier is still forwarded, and every key goes to the session.
    YSmartPtr<YMutableDictionary> map = YMutableDictionary::dictionary();
    // Option is mapped to nothing, which without the lock would make it a suppressed local
    // modifier. Home is a key that otherwise passes to the viewer. Both must reach the session
    // here, which shows that the lock overrides the usual choice.
    map->setObjectForKey(YStr("modifier_null"), YStr("modifier_alt"));
    session->setModifierMapping(map);
    session->take();
    send(appEventsFlags(0x3A, kHVEventModifierOption));
    EXPECT_FALSE(log.contains("App", kYLogLevelDebug, "suppressing local modifier."));
    EXPECT_TRUE(send(appEventsKey(true, kAppEventsKeyHome, kHVEventModifierOption)));
    EXPECT_TRUE(log.contains("App", kYLogLevelDebug, "raw keyboard mode, locked, send keysym."));

    dispatcher_->connectionUnfocused(connectionOf(0));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "disabling global input lock."));
    EXPECT_FALSE(events_->isKeyboardLockActive());
    EXPECT_FALSE(HVFakeBackend::peerOf(window_.get())->keyboardGrabbed);
    mapper->setMode(YStr("other"), mode);
}

// Calls the dispatcher directly, without the events object, to pin down its own rule: a press
// belongs to the focused session alone, while a release goes to every session, so that no key
// stays down in a session that has lost the focus.
TEST_F(ApplicationEventsTest, TheDispatcherRoutesPressesToTheFocusedSessionAndReleasesToAll)
{
    // No session: every call returns at once.
    EXPECT_FALSE(dispatcher_->handleMappedKey('q'));
    dispatcher_->sendXKeysym('a', nullptr, false, true);
    dispatcher_->modifierStateChanged(YStr("modifier_shift"), false);
    dispatcher_->capsLockStateChanged(false, false, false);

    InputFakeSession* first = open();
    InputFakeSession* second = open();
    ASSERT_TRUE(first && second);
    // Focusing syncs Caps Lock into the session.
    fake_->modifierFlags = kHVEventModifierCapsLock;
    // Not done through focus(), because that helper throws away the lines this step is about.
    dispatcher_->connectionFocused(connectionOf(0));
    // The focus change releases any remote button first.
    EXPECT_EQ(first->take(), (Lines{"pointer 0 0 0", "key 0xffe5 down", "key 0xffe5 up"}));
    EXPECT_EQ(viewers_[0]->calls, Lines{"focused"});

    dispatcher_->modifierStateChanged(YStr("modifier_shift"), true);
    dispatcher_->sendXKeysym('A', YStr("A"), false, true);
    // With the press alone only \"down\" is sent, and only to the first session. The release below
    // reaches the second session too, although it never got the press.
    dispatcher_->capsLockStateChanged(true, true, true);
    EXPECT_EQ(first->take(), (Lines{"key 0xffe1 down", "key 0x41 down 'A'", "key 0xffe5 down"}));
    EXPECT_EQ(second->take(), Lines{});
    dispatcher_->capsLockStateChanged(false, false, true);
    EXPECT_EQ(first->take(), Lines{"key 0xffe5 up"});
    EXPECT_EQ(second->take(), Lines{"key 0xffe5 up"});

    // Keys of an SSH entry are not sent.
    connectionOf(0)->settings()->dictionary()->setObjectForKey(YStr("connectionTypeSSH"), YStr("connectionType"));
    // The focus has not moved: the same connection took keys a moment ago, and only the changed
    // connection type stops them now.
    dispatcher_->sendXKeysym('a', nullptr, false, true);
    EXPECT_FALSE(dispatcher_->handleMappedKey('a'));
    EXPECT_EQ(first->take(), Lines{});

    // Moving the focus unfocuses the first viewer.
    dispatcher_->connectionFocused(connectionOf(1));
    // The viewer's calls add up over the test, so the earlier \"focused\" is still at the front of
    // the list.
    EXPECT_EQ(viewers_[0]->calls, (Lines{"focused", "unfocused"}));
    EXPECT_EQ(dispatcher_->focusedConnection(), dispatcher_->connectionAtIndex(1));
    fake_->modifierFlags = 0;
}

// The entry is connected but never brought to a framebuffer, so its record has no viewer yet.
// Giving it the focus must not mark its connection as focused.
TEST_F(ApplicationEventsTest, FocusingARecordWithoutAViewerChangesNothing)
{
    dispatcher_->connectToServer(input::inputEntry().get(), false, false);
    HVConnection* record = dispatcher_->connectionAtIndex(0);
    ASSERT_EQ(record->viewer(), nullptr);
    dispatcher_->setFocusedConnection(record);
    EXPECT_FALSE(record->serverConnection()->isFocused());
    // A dropped record's input goes nowhere.
    dispatcher_->dropConnection(record, nullptr);
    EXPECT_EQ(dispatcher_->focusedConnection(), nullptr);
    dispatcher_->sendXKeysym('a', nullptr, false, true);
    // F5 goes straight to the session when one has the focus; with the record dropped it must pass
    // to the window instead of being swallowed.
    EXPECT_FALSE(send(appEventsKey(true, kAppEventsKeyF5, 0)));
}

} // namespace

namespace {

// A local window's delegate of the multi-window mode: it notes each button event and holds the
// press as the controller does, answering its window's number while the left button is down.
class RecordingMouseTarget : public HVWindowDelegate, public HVMultiWindowMouseTarget {
public:
    explicit RecordingMouseTarget(HVUIWindow* window) : window_(window) {}
    // The flag is updated before the answer is formed, so the press already returns the window's
    // number and the release already returns -1. Press, drag and release thus answer number,
    // number, -1, and the caller can follow the press by this value alone.
    int64_t handleMouseEvent(int32_t eventType) override
    {
        types.push_back(eventType);
        if (eventType == kHVEventLeftMouseDown) clicked_ = true;
        if (eventType == kHVEventLeftMouseUp) clicked_ = false;
        return clicked_ ? window_->windowNumber() : -1;
    }
    bool clickedOverWindow() const override { return clicked_; }

    std::vector<int32_t> types;

private:
    // Not owned. The test declares the window before this object, so the window outlives it.
    HVUIWindow* window_;
    bool clicked_ = false;
};

} // namespace

// A press over a multi-window mode window keeps its button events, also those the toolkit hands
// to another window, until the left button comes up; moves and other windows' events go by.
TEST_F(ApplicationEventsTest, AMultiWindowPressKeepsItsButtonEventsUntilTheRelease)
{
    YSmartPtr<HVUIWindow> local = YMake<HVUIWindow>(YRect{500, 0, 200, 100});
    RecordingMouseTarget target(local.get());
    local->setDelegate(&target);
    local->makeKeyAndOrderFront();
    auto button = [](int32_t type) {
        HVEvent event;
        event.type = type;
        return event;
    };
    // The press is noted by the target but not consumed, so the toolkit's window still gets it.
    EXPECT_FALSE(events_->sendEvent(button(kHVEventLeftMouseDown), local.get()));
    // These events are handed to the other window. The move is left out, while the drag and the
    // release go to the window where the press began. The release ends the hold, so the right
    // button over the other window is not noted, and the last press is noted because it is over
    // the target's own window.
    events_->sendEvent(button(kHVEventMouseMoved), window_.get());
    events_->sendEvent(button(kHVEventLeftMouseDragged), window_.get());
    events_->sendEvent(button(kHVEventLeftMouseUp), window_.get());
    events_->sendEvent(button(kHVEventRightMouseDown), window_.get());
    events_->sendEvent(button(kHVEventOtherMouseDown), local.get());
    EXPECT_EQ(target.types, (std::vector<int32_t>{kHVEventLeftMouseDown, kHVEventLeftMouseDragged, kHVEventLeftMouseUp,
                                                  kHVEventOtherMouseDown}));
    // The delegate is an object on the test's stack, so the window lets go of it before closing.
    local->setDelegate(nullptr);
    local->close();
}
