// The server connection's input filters over a recording session: pointer events by state, focus,
// observe mode, repetition and force; keys, text, modifiers and Caps Lock by focus and playback;
// a profile's shortcut mapping sent as its target combination; the gestures handed to the
// session's Apple gestures interface.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/InputTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

using namespace halvane::test;
using halvane::test::input::InputFakeSession;
using halvane::test::shell::RecordingConnectionDelegate;
using Lines = std::vector<std::string>;

namespace {

class ServerConnectionInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        InputFakeSession::install();
        connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), input::inputEntry().get(), nullptr);
        connection_->establish(false, false);
        session_ = YCastPtr<InputFakeSession>(connection_->remoteConnection());
        ASSERT_NE(session_, nullptr);
    }
    void TearDown() override { connection_->drop(); }

    void reachFramebuffer()
    {
        session_->reachFramebuffer();
        ASSERT_TRUE(pumpUntil([&] { return connection_->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; }));
    }
    // Live and focused, with nothing recorded yet.
    void liveAndFocused()
    {
        reachFramebuffer();
        connection_->setFocused(true);
        session_->take();
    }

    YSmartPtr<RecordingConnectionDelegate> delegate_ = YMake<RecordingConnectionDelegate>();
    YSmartPtr<HVServerConnection> connection_;
    InputFakeSession* session_ = nullptr;
};

TEST_F(ServerConnectionInputTest, PointerEventsAreSentOnceLiveAndFocusedAndForcedOnesAlways)
{
    // Before the first framebuffer not even a forced event goes out.
    connection_->setFocused(true);
    session_->take();
    connection_->sendPointerEvent(1, 10, 20, true);
    EXPECT_EQ(session_->take(), Lines{});

    reachFramebuffer();
    struct Step {
        const char* what;
        bool observe, focused;
        uint8_t buttons;
        int64_t x, y;
        bool force;
        Lines sent;
    };
    const Step steps[] = {
        {"first", false, true, 0, 10, 20, false, {"pointer 0 10 20"}},
        {"identical", false, true, 0, 10, 20, false, {}},
        {"identical, forced", false, true, 0, 10, 20, true, {"pointer 0 10 20"}},
        {"button", false, true, 1, 10, 20, false, {"pointer 1 10 20"}},
        {"observing", true, true, 0, 11, 20, false, {}},
        {"observing, forced", true, true, 0, 12, 20, true, {"pointer 0 12 20"}},
        {"unfocused", false, false, 1, 13, 20, false, {}},
        {"unfocused, forced", false, false, 1, 14, 20, true, {"pointer 1 14 20"}},
        // Far outside the framebuffer the point still goes as the view computed it.
        {"far outside", false, true, 0, -5000, 90000, false, {"pointer 0 -5000 90000"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        connection_->setObserveMode(step.observe);
        connection_->setFocused(step.focused);
        session_->take();
        connection_->sendPointerEvent(step.buttons, step.x, step.y, step.force);
        EXPECT_EQ(session_->take(), step.sent);
    }
}

TEST_F(ServerConnectionInputTest, ABurstOfIdenticalMovesSendsOneEvent)
{
    liveAndFocused();
    for (int i = 0; i < 10000; ++i) connection_->sendPointerEvent(0, 300, 200, false);
    EXPECT_EQ(session_->take(), Lines{"pointer 0 300 200"});
}

TEST_F(ServerConnectionInputTest, KeysTextModifiersAndCapsLockFollowFocusAndPlayback)
{
    reachFramebuffer();
    YSmartPtr<YString> hello = YStr("hello");
    // Unfocused: only releases and a Caps Lock update that is not active pass.
    connection_->setFocused(false);
    session_->take();
    connection_->sendXKeysym('a', nullptr, false, true);
    connection_->sendUnicodeString(hello);
    connection_->changeModifierState(YStr("modifier_shift"), true);
    connection_->changeCapsLockState(false, true, false);
    EXPECT_EQ(session_->take(), Lines{});
    connection_->changeCapsLockState(false, false, true);
    EXPECT_EQ(session_->take(), Lines{"key 0xffe5 up"});

    connection_->setFocused(true);
    session_->take();
    connection_->changeModifierState(YStr("modifier_shift"), true);
    connection_->sendXKeysym('A', YStr("A"), false, true);
    connection_->sendXKeysym('A', nullptr, false, false);
    connection_->setFocused(false);
    session_->take();
    // The release reaches the unfocused session.
    connection_->changeModifierState(YStr("modifier_shift"), false);
    EXPECT_EQ(session_->take(), Lines{"key 0xffe1 up"});

    connection_->setFocused(true);
    session_->take();
    connection_->sendXKeysym('a', nullptr, false, true);
    connection_->sendUnicodeString(hello);
    EXPECT_EQ(session_->take(), (Lines{"key 0x61 down", "text hello"}));

    // Observing drops them all.
    connection_->setObserveMode(true);
    connection_->sendXKeysym('a', nullptr, false, true);
    connection_->sendUnicodeString(hello);
    connection_->changeModifierState(YStr("modifier_shift"), false);
    EXPECT_EQ(session_->take(), Lines{});
}

TEST(ServerConnectionPlaybackInput, KeysAreDroppedDuringPlaybackTextAndPointerAreNot)
{
    InputFakeSession::install();
    auto delegate = YMake<RecordingConnectionDelegate>();
    auto connection = YMake<HVServerConnection>(delegate.get(), delegate.get(), input::inputEntry().get(), nullptr);
    connection->playRecording(YStr("/nonexistent/recording.hvrec"));
    auto* session = YCastPtr<InputFakeSession>(connection->remoteConnection());
    ASSERT_NE(session, nullptr);
    session->reachFramebuffer();
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == HVServerConnection::kHVServerConnectionFramebufferFetched; }));
    connection->setFocused(true);
    session->take();
    connection->sendXKeysym(0xff0d, nullptr, false, true);
    connection->sendUnicodeString(YStr("x"));
    connection->sendPointerEvent(1, 4, 5, false);
    EXPECT_EQ(session->take(), (Lines{"text x", "pointer 1 4 5"}));
    // Nor does a playback ask for the focus.
    connection->setFocused(false);
    delegate->events.clear();
    connection->requestFocus(4, 5);
    EXPECT_EQ(delegate->all(), "");
    connection->drop();
}

TEST_F(ServerConnectionInputTest, FocusIsRequestedOnlyByALiveUnfocusedUnblockedSession)
{
    connection_->requestFocus(1, 2);
    EXPECT_FALSE(delegate_->has("focused 1"));
    reachFramebuffer();
    delegate_->events.clear();
    connection_->requestFocus(1, 2);
    EXPECT_EQ(delegate_->all(), "[focused 13]");
    connection_->setFocused(true);
    connection_->requestFocus(1, 2);
    connection_->setFocused(false);
    connection_->setObserveMode(true);
    connection_->requestFocus(1, 2);
    EXPECT_EQ(delegate_->all(), "[focused 13]");
}

class ServerConnectionMappingTest : public ServerConnectionInputTest {
protected:
    void SetUp() override
    {
        ServerConnectionInputTest::SetUp();
        mapper_ = HVKeyMapper::sharedMapper();
        ASSERT_NE(mapper_, nullptr);
        saved_ = YMutableArray::arrayWithArray(mapper_->shortcuts(YStr("other")).get());
    }
    void TearDown() override
    {
        mapper_->setShortcuts(YStr("other"), saved_, false);
        ServerConnectionInputTest::TearDown();
    }
    YSmartPtr<HVKeyMapper> mapper_;
    YSmartPtr<YMutableArray> saved_;
};

TEST_F(ServerConnectionMappingTest, AMappingSendsItsTargetCombinationAndRestoresTheHeldModifiers)
{
    // Cmd+Q becomes Alt+Ctrl+Shift+Q on the remote side.
    YSmartPtr<YMutableArray> shortcuts = YMutableArray::array();
    shortcuts->addObject(YMake<HVShortcutMapping>(0x8, 'q', 0x1 | 0x2 | 0x4, 'q', true).get());
    mapper_->setShortcuts(YStr("other"), shortcuts, false);
    liveAndFocused();
    auto viewer = YMake<input::InputRecordingViewer>(connection_.get());
    connection_->attachViewer(viewer);
    ASSERT_STREQ(YUTF8OrEmpty(connection_->keyboardProfile()), "other");

    // Nothing held: Q is not mapped.
    EXPECT_FALSE(connection_->handleMappedKey('q'));
    EXPECT_EQ(session_->take(), Lines{});

    // The right Command key gives the same bit as the left one.
    connection_->changeModifierState(YStr("modifier_cmd_right"), true);
    Lines held = session_->take();
    ASSERT_EQ(held.size(), 1u);
    const std::string cmdKey = held[0].substr(4, held[0].find(' ', 4) - 4);
    EXPECT_TRUE(connection_->handleMappedKey('q'));
    const Lines sent = session_->take();
    // The target modifiers in the order Shift, Ctrl, Alt, the key, then Command again.
    // (This session's keyboard gives Alt as Meta_L and Command as Alt_L.)
    EXPECT_EQ(sent, (Lines{"key 0xffe1 down", "key 0xffe3 down", "key 0xffe7 down", "key " + cmdKey + " up",
                           "key 0x71 down", "key 0x71 up", "key " + cmdKey + " down", "key 0xffe1 up",
                           "key 0xffe3 up", "key 0xffe7 up"}));
    EXPECT_EQ(connection_->remoteConnection()->pressedKeyModifiers()->count(), 1u);
    EXPECT_EQ(viewer->calls, Lines{"shortcut words"});
    connection_->detachViewer();
}

TEST_F(ServerConnectionInputTest, GesturesReachTheAppleInterfaceAndCountAsHandledWhileObserving)
{
    reachFramebuffer();
    EXPECT_TRUE(connection_->beginGesture(8, 5, 6));
    EXPECT_TRUE(connection_->sendMagnification(5, 6, 1.5f));
    EXPECT_TRUE(connection_->sendRotation(5, 6, -0.25f));
    EXPECT_TRUE(connection_->endGesture(8, 5, 6));
    HVSwipeFields swipe;
    swipe.i1 = 1, swipe.i2 = 2, swipe.i3 = 3, swipe.i4 = 4, swipe.x = 7, swipe.y = 9, swipe.f1 = 0.5f, swipe.f6 = -1;
    EXPECT_TRUE(connection_->sendSwipe(swipe));
    EXPECT_TRUE(connection_->sendSmartMagnify(7, 9));
    EXPECT_TRUE(connection_->sendLookup(7, 9));
    HVScrollGestureFields scroll;
    scroll.delta[0] = -1, scroll.phase = 2, scroll.flags = 3, scroll.x = 7, scroll.y = 9;
    EXPECT_TRUE(connection_->sendScrollGesture(scroll));
    session_->takesScrollGestures = false;
    EXPECT_FALSE(connection_->sendScrollGesture(scroll));
    EXPECT_EQ(session_->take(), (Lines{"gesture start 8 5 6", "gesture magnify 5 6 1.50", "gesture rotate 5 6 -0.25",
                                       "gesture end 8 5 6", "gesture swipe 1 2 3 4 7 9 0.5 -1.0",
                                       "gesture smartMagnify 7 9", "gesture lookup 7 9",
                                       "gesture scroll 65535 0 0 0 0 0 0 0 0 2 0 0 3 7 9",
                                       "gesture scroll 65535 0 0 0 0 0 0 0 0 2 0 0 3 7 9"}));

    connection_->setObserveMode(true);
    EXPECT_TRUE(connection_->sendMagnification(1, 1, 2));
    EXPECT_TRUE(connection_->sendScrollGesture(scroll));
    EXPECT_EQ(session_->take(), Lines{});
}

TEST_F(ServerConnectionInputTest, ScrollsGoWhileFocusedAndUnblocked)
{
    reachFramebuffer();
    connection_->sendScroll(3, 4, 0, 10);
    connection_->setFocused(true);
    session_->take();
    connection_->sendScroll(3, 4, 0, 10);
    connection_->setObserveMode(true);
    connection_->sendScroll(3, 4, 0, 10);
    EXPECT_EQ(session_->take(), Lines{"scroll 3 4 0.0 10.0"});
    EXPECT_EQ(connection_->lastPointer(), (YIntPoint{3, 4}));
}

TEST_F(ServerConnectionInputTest, InputForADroppedSessionIsIgnored)
{
    liveAndFocused();
    YSmartPtr<InputFakeSession> keep(session_);
    connection_->drop();
    connection_->sendPointerEvent(1, 1, 1, true);
    connection_->sendXKeysym('a', nullptr, false, true);
    connection_->sendUnicodeString(YStr("x"));
    connection_->changeModifierState(YStr("modifier_shift"), false);
    connection_->changeCapsLockState(false, false, true);
    connection_->sendScroll(1, 1, 0, 1);
    EXPECT_FALSE(connection_->handleMappedKey('q'));
    EXPECT_FALSE(connection_->isModifierSuppressed(YStr("modifier_cmd")));
    EXPECT_FALSE(connection_->sendMagnification(1, 1, 1));
    EXPECT_EQ(keep->take(), Lines{});
}

} // namespace
