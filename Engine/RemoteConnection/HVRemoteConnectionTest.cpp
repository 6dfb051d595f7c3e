// The session base through a recording session: creation through the factory, init, events on the
// main thread, the modifier bookkeeping, key combinations, Caps Lock, Android keys and the dock
// bounce.

#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <thread>

using namespace remote_connection_test;

namespace {

// Keysyms in the form the recorded key events carry them. With keyboard kind 0, modifier_alt comes
// out as kMetaL.
constexpr uint32_t kControlL = 0xFFE3, kShiftL = 0xFFE1, kMetaL = 0xFFE7, kCapsLock = 0xFFE5;

// Three kinds for the factory: the first refuses every entry, the other two accept.
int liveSessions = 0;

// Counts its live instances, so a test can tell whether a refused or dropped session was really
// destroyed. Tag does two jobs: 0 makes the session refuse, and its value becomes the keyboard
// kind that later shows which registered class was chosen.
template <int Tag> class CountedSession : public RecordingSession {
public:
    CountedSession()
    {
        ++liveSessions;
        accepts = Tag != 0;
        kind = Tag;
    }
    ~CountedSession() override { --liveSessions; }
    static YObject* create() { return new CountedSession<Tag>(); }
};

// Fills in only the entry and the flags. A test that needs a hosts table or an SSH host sets it on
// the returned object before passing it to init.
YSmartPtr<HVRemoteConnectionInitArgs> argsFor(RFBServerSettings* settings, uint32_t flags = 0)
{
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = settings;
    args->flags = flags;
    return args;
}

// The keyboard kind is set before init runs. A failing init is reported by the EXPECT, but the
// session is still returned, so later checks in the same test may fail as a consequence. The entry
// made here goes away on return; the session works from its own copy.
YSmartPtr<RecordingSession> makeSession(int32_t kind = 0)
{
    YSmartPtr<RecordingSession> session = YMake<RecordingSession>();
    session->kind = kind;
    YSmartPtr<RFBServerSettings> settings = vncEntry("192.0.2.5");
    EXPECT_EQ(session->init(argsFor(settings.get()).get()), 0);
    return session;
}

YSmartPtr<YArray> names(std::initializer_list<const char*> list)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const char* name : list)
        array->addObject(str(name).get());
    return array;
}

YSmartPtr<YNumber> key(uint32_t keysym)
{
    return YNumber::numberWithUnsignedInt(keysym);
}

// Builds the expected events for several keys that all go the same way, in the given order. With
// down false the list holds releases, despite the name.
std::vector<KeyEvent> downs(std::initializer_list<uint32_t> keysyms, bool down)
{
    std::vector<KeyEvent> events;
    for (uint32_t keysym : keysyms)
        events.push_back({keysym, down});
    return events;
}

TEST(HVRemoteConnection, CreateTakesTheFirstImplementationThatAccepts)
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    YSmartPtr<RFBServerSettings> settings = vncEntry("192.0.2.5");
    // Nothing is registered yet, so even a valid entry gives no session.
    EXPECT_FALSE(HVRemoteConnection::create(argsFor(settings.get()).get(), factory.get()));

    factory->registerImplementation("Refusing", HVRemoteConnection::kClassName, &CountedSession<0>::create,
                                    1);
    EXPECT_FALSE(HVRemoteConnection::create(argsFor(settings.get()).get(), factory.get()));
    EXPECT_EQ(liveSessions, 0) << "a refused instance is released";

    // The refusing class stays registered beside these two, so a live count of 1 below also shows
    // that no refused or surplus instance was left behind. keyboardKind repeats the Tag: 1 would
    // be First, 2 would be Second.
    factory->registerImplementation("First", HVRemoteConnection::kClassName, &CountedSession<1>::create, 2);
    factory->registerImplementation("Second", HVRemoteConnection::kClassName, &CountedSession<2>::create, 3);
    YSmartPtr<HVRemoteConnection> session =
        HVRemoteConnection::create(argsFor(settings.get(), 0x7).get(), factory.get());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->keyboardKind(), 1) << "the first accepting kind wins";
    EXPECT_EQ(liveSessions, 1);
    EXPECT_TRUE(session->connector()) << "init made the connector";
    // This pointer is the only owner the test knows of. If the factory or the session itself kept
    // a reference, the count would stay at 1.
    session = nullptr;
    EXPECT_EQ(liveSessions, 0);

    // Arguments without a server entry initialise nothing.
    YSmartPtr<HVRemoteConnectionInitArgs> empty = YMake<HVRemoteConnectionInitArgs>();
    // First and Second are still registered, so the null result is owed to the missing entry and
    // not to a lack of candidates.
    EXPECT_FALSE(HVRemoteConnection::create(empty.get(), factory.get()));
    EXPECT_EQ(liveSessions, 0);
}

TEST(HVRemoteConnection, InitKeepsACopyOfTheSettingsAndWhatTheArgumentsCarry)
{
    YSmartPtr<RFBServerSettings> settings = vncEntry("192.0.2.5");
    YSmartPtr<HVRemoteConnectionInitArgs> args =
        argsFor(settings.get(), kHVInitFlagClipboard | kHVInitFlagNoSleepNotification);
    args->hostsTable = YMutableDictionary::dictionary();
    args->sshServer = YMake<SSHServerSettings>(nullptr);
    YSmartPtr<RecordingSession> session = YMake<RecordingSession>();
    ASSERT_EQ(session->init(args.get()), 0);

    ASSERT_TRUE(session->ownSettings());
    EXPECT_NE(session->ownSettings(), settings.get()) << "the session works on its own copy";
    EXPECT_EQ(std::string(session->ownSettings()->address()->UTF8String()), "192.0.2.5");
    // The hosts table and the SSH host are the same objects the arguments carry, unlike the
    // settings, so a change made to either through the arguments is seen by the session too.
    EXPECT_EQ(session->ownHostsTable(), args->hostsTable.get());
    EXPECT_EQ(session->ownSSHHost(), args->sshServer.get());
    ASSERT_TRUE(session->connector());
    EXPECT_EQ(session->connector()->flags(), args->flags);
    EXPECT_TRUE(session->initFlagBit0());
    EXPECT_FALSE(session->isDragAndDropEnabled());
    EXPECT_FALSE(session->isFileTransferEnabled());
    // The two flags passed above work in opposite senses: the clipboard flag goes with an enabled
    // feature, the sleep flag with a disabled one.
    EXPECT_TRUE(session->isClipboardAutoSyncEnabled());
    EXPECT_FALSE(session->isSleepNotificationEnabled());
    // What a session answers before it has connected: a server scale is refused, the pointer's x
    // is -1, the cursor scale is 1.0 and there is no transport name.
    EXPECT_EQ(session->setServerScale(2.0), kYResultFail);
    EXPECT_EQ(session->pointerPosition().x, -1);
    EXPECT_EQ(session->cursorScale(), 1.0);
    EXPECT_FALSE(session->transportKindName());
    // Changing the entry afterwards leaves the session's copy alone.
    settings->setAddress(str("192.0.2.99").get());
    EXPECT_EQ(std::string(session->ownSettings()->address()->UTF8String()), "192.0.2.5");
}

TEST(HVRemoteConnection, InitMakesTheConnectionReporterUnlessReportsAreOff)
{
    YSmartPtr<RFBServerSettings> settings = vncEntry("192.0.2.5");
    // All four combinations of the two flags are tried, which shows that the clipboard flag has no
    // say in whether a reporter is made.
    for (uint32_t flags : {0u, kHVInitFlagClipboard, kHVInitFlagNoConnectionInfoUpload,
                           kHVInitFlagClipboard | kHVInitFlagNoConnectionInfoUpload}) {
        YSmartPtr<RecordingSession> session = YMake<RecordingSession>();
        ASSERT_EQ(session->init(argsFor(settings.get(), flags).get()), 0);
        EXPECT_EQ(session->connectionReporter() != nullptr, (flags & kHVInitFlagNoConnectionInfoUpload) == 0)
            << "flags " << flags;
    }
}

// Receives the session's events and notes the thread they ran on.
class EventListener : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void error(HVRemoteConnection*, int32_t code)
    {
        // Once false, the flag stays false, so a single event on another thread is enough to fail
        // the final check. The comparison is with the thread that built the listener.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        codes.push_back(code);
    }
    // The marker -1000 goes into the same list as the error codes, so that list shows the order
    // across both kinds of event. File client calls are counted apart and leave its size alone.
    void bell(HVRemoteConnection*) { codes.push_back(-1000); }
    void fileClient(HVRemoteConnection*) { ++fileClientCalls; }

    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
    std::vector<int32_t> codes;
    int fileClientCalls = 0;
};
const YClassName EventListener::kClassName = "EventListener";

TEST(HVRemoteConnection, EventsFromTheSessionThreadArriveOnTheMainThreadInOrder)
{
    YSmartPtr<RecordingSession> session = makeSession();
    YSmartPtr<EventListener> listener = YMake<EventListener>();
    session->onError.add(listener.get(), &EventListener::error);
    session->onBell.add(listener.get(), &EventListener::bell);
    session->onFileClientReady.add(listener.get(), &EventListener::fileClient);
    std::thread sessionThread([&] {
        for (int32_t code = 1; code <= 20; ++code)
            session->raiseError(code);
        session->raiseBell();
    });
    // After the join all 21 events have been raised, and the main thread has not pumped yet. An
    // empty list therefore means that they are queued, not merely late.
    sessionThread.join();
    EXPECT_TRUE(listener->codes.empty()) << "nothing runs on the firing thread";
    // Pumping delivers the twenty errors and the bell. This has to be an ASSERT, because the loop
    // below indexes codes up to 19 and would read past the end of a shorter list.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->codes.size() == 21; }));
    for (int32_t code = 1; code <= 20; ++code)
        EXPECT_EQ(listener->codes[code - 1], code);
    EXPECT_EQ(listener->codes.back(), -1000);
    EXPECT_TRUE(listener->onMainThread);

    session->removeAllCallbacks();
    EXPECT_TRUE(session->onError.isEmpty());
    EXPECT_TRUE(session->onBell.isEmpty());
    EXPECT_EQ(session->onFileClientReady.count(), 1u) << "the file client's handlers stay";
    // The error is raised first and the file client event second. Since events arrive in order,
    // the arrival of the second proves that the error had its chance, so a list still 21 long
    // means that its handler is really gone.
    session->raiseError(99);
    session->raiseFileClientReady();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->fileClientCalls == 1; }));
    EXPECT_EQ(listener->codes.size(), 21u);
}

TEST(HVRemoteConnection, TwoNamesOfOneKeyHoldItOnce)
{
    YSmartPtr<RecordingSession> session = makeSession(0); // on a Mac both Controls are Control_L
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl").get(), true), 0);
    // This name leads to the same keysym, so it is noted as a second holder without another key
    // down. The key goes up only when the last of its names is released.
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl_right").get(), true), 0);
    EXPECT_EQ(session->keys, downs({kControlL}, true));
    EXPECT_TRUE(session->isModifierPressed(str("modifier_ctrl").get()));
    EXPECT_TRUE(session->hasAnyModifierPressed());
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl").get(), false), 0);
    EXPECT_EQ(session->keys.size(), 1u) << "the other name still holds the key";
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl_right").get(), false), 0);
    EXPECT_EQ(session->keys, (std::vector<KeyEvent>{{kControlL, true}, {kControlL, false}}));
    EXPECT_FALSE(session->hasAnyModifierPressed());
}

TEST(HVRemoteConnection, AnEmptyListReleasesHeldKeysInPressedOrder)
{
    YSmartPtr<RecordingSession> session = makeSession(0);
    EXPECT_EQ(
        session->setPressedKeyModifiers(names({"modifier_ctrl", "modifier_alt", "modifier_shift"}).get()), 0);
    EXPECT_EQ(session->keys, downs({kControlL, kMetaL, kShiftL}, true));
    EXPECT_EQ(session->pressedKeyModifiers()->count(), 3u);
    session->keys.clear();
    // An empty list asks for no held modifiers, so every held key goes up. The order is that of
    // the presses, Control, Meta, Shift, and not the reverse order that a key combination uses.
    EXPECT_EQ(session->setPressedKeyModifiers(YArray::array().get()), 0);
    EXPECT_EQ(session->keys, downs({kControlL, kMetaL, kShiftL}, false));
    EXPECT_EQ(session->pressedKeyModifiers()->count(), 0u);
}

TEST(HVRemoteConnection, MappedNamesAndUnknownNames)
{
    YSmartPtr<RecordingSession> session = makeSession(0);
    // The dictionary's key is the name asked for and its object is the name used instead, so
    // pressing modifier_ctrl sends Shift_L.
    session->setModifierMapping(
        YDictionary::dictionaryWithObjectForKey(str("modifier_shift").get(), str("modifier_ctrl").get())
            .get());
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl").get(), true), 0);
    EXPECT_EQ(session->keys, downs({kShiftL}, true));

    // A name the keymap does not know: nothing sent, nothing held changes, and the name is not kept,
    // so later changes still work.
    session->keys.clear();
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_nonesuch").get(), true), kYResultFail);
    EXPECT_TRUE(session->keys.empty());
    EXPECT_EQ(session->pressedKeyModifiers()->count(), 1u);
    // The whole list is resolved before anything is sent. modifier_alt is known and comes first,
    // yet no key goes down for it, and the held modifier_ctrl, which the list leaves out, is not
    // released either.
    EXPECT_EQ(session->setPressedKeyModifiers(names({"modifier_alt", "modifier_nonesuch"}).get()),
              kYResultFail);
    EXPECT_TRUE(session->keys.empty());
    EXPECT_EQ(session->pressedKeyModifiers()->count(), 1u);
    // A key down is sent here, which proves that the failed call did not note modifier_alt as
    // held.
    EXPECT_EQ(session->changeKeyModifierState(str("modifier_alt").get(), true), 0);
    EXPECT_EQ(session->keys, downs({kMetaL}, true));
}

TEST(HVRemoteConnection, AFailedSendInTheMiddleKeepsTheKeysAlreadySent)
{
    YSmartPtr<RecordingSession> session = makeSession(0);
    // failAtKey counts attempts from 0: Control is attempt 0 and goes out, Meta is attempt 1 and
    // fails, and Shift is not sent after it.
    session->failAtKey = 1; // the second key down fails
    EXPECT_EQ(
        session->setPressedKeyModifiers(names({"modifier_ctrl", "modifier_alt", "modifier_shift"}).get()),
        kYResultNotReady);
    EXPECT_EQ(session->keys, downs({kControlL}, true));
    EXPECT_TRUE(session->isModifierPressed(str("modifier_ctrl").get()))
        << "Control is down on the remote side";

    // The retry sends only what is missing.
    session->keys.clear();
    // Control is already held, so the same list now needs only Meta and Shift. Sending Control
    // again would give the server a second key down for a key that never went up.
    EXPECT_EQ(
        session->setPressedKeyModifiers(names({"modifier_ctrl", "modifier_alt", "modifier_shift"}).get()), 0);
    EXPECT_EQ(session->keys, downs({kMetaL, kShiftL}, true));

    // A failed release keeps the keys not yet released; closing releases them all.
    session->keys.clear();
    // attempts is the number of sends tried so far, so the next one, the release of Control, has
    // that index and succeeds. The one after it, the release of Meta, fails and ends the call with
    // Meta and Shift still held.
    session->failAtKey = static_cast<int>(session->attempts) + 1;
    EXPECT_EQ(session->setPressedKeyModifiers(YArray::array().get()), kYResultNotReady);
    EXPECT_EQ(session->keys, downs({kControlL}, false));
    session->keys.clear();
    session->releaseAllModifiers();
    EXPECT_EQ(session->keys, downs({kMetaL, kShiftL}, false));
    EXPECT_FALSE(session->hasAnyModifierPressed());
    EXPECT_EQ(session->pressedKeyModifiers()->count(), 0u);
}

TEST(HVRemoteConnection, KeyCombinationsLeaveHeldModifiersAlone)
{
    YSmartPtr<RecordingSession> session = makeSession(0);
    YSmartPtr<YArray> inner = YArray::arrayWithObjects({key(kShiftL).get(), key('a').get()});
    // The inner array is walked in place, so the keys go down as Control, Shift, a. They come up
    // in reverse, which keeps both modifiers down for as long as the letter is.
    YSmartPtr<YArray> combination = YArray::arrayWithObjects({key(kControlL).get(), inner.get()});
    EXPECT_EQ(session->sendKeyCombination(combination.get()), 0);
    EXPECT_EQ(session->keys, (std::vector<KeyEvent>{{kControlL, true},
                                                    {kShiftL, true},
                                                    {'a', true},
                                                    {'a', false},
                                                    {kShiftL, false},
                                                    {kControlL, false}}));

    EXPECT_EQ(session->changeKeyModifierState(str("modifier_ctrl").get(), true), 0);
    session->keys.clear();
    // Control is held by the modifier state, so the combination sends neither its down nor its up.
    // An up here would release a key that the session still counts as held.
    EXPECT_EQ(session->sendKeyCombination(combination.get()), 0);
    EXPECT_EQ(session->keys,
              (std::vector<KeyEvent>{{kShiftL, true}, {'a', true}, {'a', false}, {kShiftL, false}}));

    session->keys.clear();
    // Null and an empty array are errors, not combinations that succeed with nothing to send.
    EXPECT_EQ(session->sendKeyCombination(nullptr), kYResultFail);
    EXPECT_EQ(session->sendKeyCombination(YArray::array().get()), kYResultFail);
    EXPECT_TRUE(session->keys.empty());
}

TEST(HVRemoteConnection, ShortcutsByName)
{
    YSmartPtr<RecordingSession> session = makeSession(1);
    EXPECT_EQ(session->sendShortcut(str("copy").get(), nullptr), 0);
    EXPECT_EQ(session->keys,
              (std::vector<KeyEvent>{{kControlL, true}, {'c', true}, {'c', false}, {kControlL, false}}));
    session->keys.clear();
    // An unknown name and a null one fail alike, before any key is sent.
    EXPECT_EQ(session->sendShortcut(str("no_such_shortcut").get(), nullptr), kYResultFail);
    EXPECT_EQ(session->sendShortcut(nullptr, nullptr), kYResultFail);
    EXPECT_TRUE(session->keys.empty());
}

TEST(HVRemoteConnection, CapsLockIsSentOnlyWhenItsStateChanges)
{
    YSmartPtr<RecordingSession> session = makeSession();
    // The first call changes the remembered state and sends one press and release. The second asks
    // for the state already reached and sends nothing, so two calls leave just two events.
    EXPECT_EQ(session->changeCapsLockState(false, true, false), 0);
    EXPECT_EQ(session->changeCapsLockState(false, true, false), 0);
    EXPECT_EQ(session->keys, (std::vector<KeyEvent>{{kCapsLock, true}, {kCapsLock, false}}));
    session->keys.clear();
    EXPECT_EQ(session->changeCapsLockState(true, false, true), 0);
    EXPECT_EQ(session->keys, downs({kCapsLock}, true)) << "a sender of its own up gets the key as it is";
}

TEST(HVRemoteConnection, AndroidKeys)
{
    YSmartPtr<RecordingSession> session = makeSession();
    // With 0 as the first argument the second one picks the key: 0x1C gives 0xFF0D further down,
    // while 0x02 leads to no key here and fails. A first argument of -5 fails even with 0x1C, so
    // the second does not stand in for a negative code.
    EXPECT_EQ(session->sendDroidKey(0, 0x02, nullptr, true), kYResultFail);
    EXPECT_EQ(session->sendDroidKey(-5, 0x1C, nullptr, true), kYResultFail);
    EXPECT_TRUE(session->keys.empty());
    EXPECT_EQ(session->sendDroidKey(0, 0x1C, nullptr, true), 0);
    // Here the text decides the keysym, 'a', and the last argument false makes the event a
    // release.
    EXPECT_EQ(session->sendDroidKey(29, 0, str("a").get(), false), 0);
    EXPECT_EQ(session->keys, (std::vector<KeyEvent>{{0xFF0D, true}, {'a', false}}));
}

TEST(HVRemoteConnection, SpecialKeysyms)
{
    // Neighbouring values mark where a range ends: 0xFFD5 is special and 0xFFD6 is not. The space,
    // 0x20, counts as special although the letter 0x61 does not, and Shift_L, 0xFFE1, is not
    // special either. 0x1000FFBE gets the same answer as 0xFFBE.
    const std::pair<uint32_t, bool> cases[] = {
        {0xFFBE, true},  {0xFFD5, true}, {0xFFD6, false},    {0xFFFF, true}, {0xFF0D, true}, {0x20, true},
        {0xFFE1, false}, {0x61, false},  {0x1000FFBE, true}, {0xFF50, true}, {0xFF59, false}};
    for (const auto& [keysym, special] : cases)
        EXPECT_EQ(HVRemoteConnection::isSpecialKeysym(keysym), special) << std::hex << keysym;
}

TEST(HVRemoteConnection, DockBounceAimsAtTheMiddleOfAnEdge)
{
    YSmartPtr<RecordingSession> session = makeSession();
    EXPECT_EQ(session->dockBounce(0), kYResultFail) << "no renderer";
    EXPECT_TRUE(session->pointer.empty());
    YSmartPtr<FixedRenderer> renderer = YMake<FixedRenderer>(YMakeIntRect(0, 0, 1920, 1080));
    session->setRenderer(renderer.get());
    EXPECT_EQ(session->rendererObject().get(), renderer.get());
    for (int32_t edge : {0, 1, 2, 3})
        EXPECT_EQ(session->dockBounce(edge), 0);
    using P = RecordingSession::Pointer;
    // A width of 1920 gives the middle 960 and the last column 1919; a height of 1080 gives 540
    // and 1079. Edges 0, 1 and 2 are top, left and right with one event each. Edge 3, the bottom,
    // sends three: row 1079, one row up to 1078, and back. Four calls thus leave six events.
    EXPECT_EQ(session->pointer,
              (std::vector<P>{
                  {0, 960, 0}, {0, 0, 540}, {0, 1919, 540}, {0, 960, 1079}, {0, 960, 1078}, {0, 960, 1079}}));
    // Edge 3 worked a moment ago; without a renderer there is no size to aim by, so it fails
    // again.
    session->setRenderer(nullptr);
    EXPECT_FALSE(session->rendererObject());
    EXPECT_EQ(session->dockBounce(3), kYResultFail);
}

} // namespace
