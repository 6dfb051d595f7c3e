// The session's Apple features against the fake Apple screen-sharing server: the Apple steps of
// the handshake in order, the switch to the encrypted stream, session selection (also during a
// reconnect), the display geometry and the display the entry keeps, server scaling, continuous
// updates, screen locking, drag and drop, the file-copy hooks and the server's notices.

#include "Engine/RFB/Session/RFBConnectionAppleTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::applesession;
using halvane::test::vncsession::kBound;
using halvane::test::vncsession::waitUntil;

namespace {

std::string hex(const std::string& bytes)
{
    return vncclipboard::hexOf(bytes);
}

// The index of the first line from `from` on that starts with the prefix (waiting for it).
size_t indexOf(Lines& lines, const std::string& prefix, size_t from = 0)
{
    size_t index = SIZE_MAX;
    lines.waitFor(prefix, nullptr, from, &index);
    return index;
}

// Lines after `from` that start with the prefix, counted now.
size_t countFrom(Lines& lines, const std::string& prefix, size_t from)
{
    std::vector<std::string> all = lines.all();
    size_t count = 0;
    for (size_t i = from; i < all.size(); ++i)
        count += all[i].rfind(prefix, 0) == 0;
    return count;
}

YSmartPtr<YData> scrapWithText(const char* text)
{
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setText(str(text).get());
    return clipboard->appleScrapData();
}

std::string scrapHex(const char* text)
{
    YSmartPtr<YData> scrap = scrapWithText(text);
    return hex(std::string(static_cast<const char*>(scrap->bytes()), scrap->length()));
}

int32_t activeDisplay(const AppleSession& session)
{
    YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
    return YCastPtr<RFBSettings>(copy.get())->activeDisplayID();
}

YIntRect shownRect(const AppleSession& session)
{
    return session.renderer->desktopRect();
}

} // namespace

// ViewerInfo, SetEncryption, SetMode, the clipboard's announcement, SetEncodings and the pixel
// format in order; then EncryptionInfo switches both directions to packets, and the picture and
// the input go on through them.
TEST(RFBConnectionAppleFake, HandshakeStepsInOrderThenTheEncryptedStream)
{
    RecordingFileTransfer::registerOnce();
    ApplePeer peer("--security 30");
    REQUIRE_APPLE_PEER(peer);
    const uint32_t flags = kHVInitFlagClipboard | kHVInitFlagDragAndDrop | kHVInitFlagAppleFileTransfer;
    AppleSession session(peer.port, flags, [](RFBSettings* entry) {
        entry->setSecurityType(30);
        entry->setAppleUsername(str("ann").get(), str("secret").get());
        entry->setAppleEncryptionMode(str("apple.encryptionMode.allData").get());
        entry->setValueForKey(str("Office Mac").get(), str("name").get());
    });
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined() << session.recorder->lines.joined();
    Lines& lines = peer.lines;
    std::string viewer;
    ASSERT_TRUE(lines.waitFor("VIEWERINFO", &viewer));
    EXPECT_EQ(field(viewer, "first"), "1");
    EXPECT_EQ(field(viewer, "values"), "2,1,3,0,10,9,2");
    EXPECT_EQ(field(viewer, "commands"), "0,1,2,3,20,30,31,32,34");
    const size_t info = indexOf(lines, "VIEWERINFO"), encryption = indexOf(lines, "SETENCRYPTION command=1 level=1"),
                 mode = indexOf(lines, "SETMODE mode=1"), paste = indexOf(lines, "AUTOPASTEBOARD"),
                 encodings = indexOf(lines, "ENCODINGS"), format = indexOf(lines, "PIXELFORMAT");
    EXPECT_LT(info, encryption);
    EXPECT_LT(encryption, mode);
    EXPECT_LT(mode, paste);
    EXPECT_LT(paste, encodings);
    EXPECT_LT(encodings, format);
    EXPECT_NE(format, SIZE_MAX) << lines.joined();
    YSmartPtr<RFBServerSettings> active = session.connection->settingsCopy();
    EXPECT_TRUE(YCastPtr<RFBSettings>(active.get())->isDraggingAvailable());
    EXPECT_TRUE(YCastPtr<RFBSettings>(active.get())->isFileTransferAvailable());
    // The entry asks for continuous updates: after the first frame the server sends by itself.
    ASSERT_TRUE(lines.waitFor("AUTOUPDATE state=0")) << lines.joined();
    EXPECT_TRUE(RecordingFileTransfer::calls().waitFor("setUp Office Mac"));

    ASSERT_TRUE(peer.send("encryptioninfo"));
    std::string switched;
    ASSERT_TRUE(lines.waitFor("SETENCRYPTION command=2", &switched)) << lines.joined();
    // The switch itself still comes plain; the requests after it come in packets.
    EXPECT_EQ(switched.find("enc=1"), std::string::npos);
    size_t at = indexOf(lines, "SETENCRYPTION command=2");
    // The picture comes on through the packets the server sends now.
    LogCapture log;
    ASSERT_TRUE(peer.send("update 33"));
    ASSERT_TRUE(peer.send("bell"));
    ASSERT_TRUE(log.waitForCount("RFBClient", "Bell message.", 1, kBound)) << lines.joined();
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    layer->lock();
    const uint8_t pixel = layer->framebuffer()->pixelData()[5];
    layer->unlock();
    EXPECT_EQ(pixel, 0x33);
    ASSERT_EQ(session.connection->sendKeyEvent(0x61, true, 0, 0), 0);
    ASSERT_EQ(session.connection->sendPointerEvent(1, 10, 20, false), 0);
    // The event key is the stream's key now.
    ASSERT_TRUE(lines.waitFor("EKEY down=1 keysym=61 enc=1", nullptr, at)) << lines.joined();
    ASSERT_TRUE(lines.waitFor("EPOINTER mask=1 x=10 y=20 enc=1", nullptr, at)) << lines.joined();
    YSmartPtr<YDictionary> stats = session.connection->connectionInfo();
    ASSERT_TRUE(stats);
    YString* text = YCastPtr<YString>(stats->objectForKey(str("kRemoteConnectionEncryption").get()).get());
    EXPECT_STREQ(text ? text->UTF8String() : "", "AES128, full");
    EXPECT_EQ(lines.joined().find("END"), std::string::npos) << lines.joined();
}

TEST(RFBConnectionAppleFake, SessionSelectionChoices)
{
    struct Case {
        const char* name;
        std::string arguments;
        uint32_t flags;
        bool listener;
        int32_t answer;
        std::string expected;
        std::string event;
    };
    const Case cases[] = {
        {"asked", "--session-select ann", 0, true, 1, "2", "select ann 0 0"},
        {"forced virtual", "--session-select ann", kHVInitFlagAppleVirtualSession, true, 0, "2", ""},
        {"nobody asked", "--session-select ann", 0, false, 0, "1", ""},
        {"no virtual sessions", "--session-select bob --no-virtual", 0, false, 0, "0", "waiting for accept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplePeer peer(c.arguments);
        REQUIRE_APPLE_PEER(peer);
        AppleSession session(peer.port, c.flags, {}, c.listener);
        const int32_t answer = c.answer;
        session.recorder->answerSelect = [answer](HVRemoteConnection* s) {
            YCastPtr<RFBConnection>(s)->selectSession(answer);
        };
        ASSERT_TRUE(session.start());
        std::string line;
        ASSERT_TRUE(peer.lines.waitFor("SESSIONSELECT", &line)) << peer.lines.joined();
        EXPECT_EQ(field(line, "command"), c.expected);
        EXPECT_EQ(field(line, "viewer"), "Halvane");
        ASSERT_TRUE(session.recorder->lines.waitFor("auth 0")) << session.recorder->lines.joined();
        if (!c.event.empty()) EXPECT_TRUE(session.recorder->lines.waitFor(c.event)) << session.recorder->lines.joined();
        if (c.event.rfind("select", 0) != 0)
            EXPECT_FALSE(session.recorder->lines.waitFor("select ", nullptr, 0, nullptr, 0));
    }
}

TEST(RFBConnectionAppleFake, AFailedSessionSelectionAsksAgain)
{
    ApplePeer peer("--session-select ann --select-status 3,0");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0);
    session.recorder->answerSelect = [](HVRemoteConnection* s) { YCastPtr<RFBConnection>(s)->selectSession(0); };
    ASSERT_TRUE(session.start());
    Lines& events = session.recorder->lines;
    ASSERT_TRUE(events.waitFor("auth 0")) << events.joined() << peer.lines.joined();
    std::vector<std::string> asked;
    for (const std::string& event : events.all())
        if (event.rfind("select", 0) == 0 || event.rfind("auth", 0) == 0) asked.push_back(event);
    EXPECT_EQ(asked, (std::vector<std::string>{"select ann 0 0", "select failed", "select ann 0 0", "auth 0"}));
    // The peer's report of the second choice can come after the client's own events.
    const size_t first = indexOf(peer.lines, "SESSIONSELECT command=1");
    ASSERT_NE(first, SIZE_MAX) << peer.lines.joined();
    EXPECT_NE(indexOf(peer.lines, "SESSIONSELECT command=1", first + 1), SIZE_MAX) << peer.lines.joined();
    EXPECT_EQ(countFrom(peer.lines, "SESSIONSELECT command=1", 0), 2u) << peer.lines.joined();
}

// During a reconnect the earlier choice is sent again without asking; without one the session
// ends (-2070, reported as -1502); a refused choice fails the attempt (-2053).
TEST(RFBConnectionAppleFake, SessionSelectionDuringAReconnect)
{
    struct Case {
        const char* name;
        std::string arguments;
        std::string log;
    };
    const Case cases[] = {
        {"kept", "--serve 2 --session-select ann", ""},
        {"missing", "--serve 2 --session-select ann --select-on 2", "we're in reconnect, session select missing"},
        {"refused", "--serve 2 --session-select ann --select-status 0,4", "reconnect: session select error, failing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        LogCapture log;
        ApplePeer peer(c.arguments);
        REQUIRE_APPLE_PEER(peer);
        AppleSession session(peer.port, kHVInitFlagAutoreconnect);
        session.recorder->answerSelect = [](HVRemoteConnection* s) { YCastPtr<RFBConnection>(s)->selectSession(1); };
        ASSERT_TRUE(session.startAndShow()) << session.recorder->lines.joined();
        ASSERT_TRUE(peer.send("close"));
        ASSERT_TRUE(session.recorder->lines.waitFor("reconnect starting"));
        ASSERT_TRUE(waitUntil([&] { return session.rfb->isWaitingToReconnect(); }));
        clock.advanceSeconds(2.0);
        ASSERT_TRUE(peer.lines.waitFor("CONNECTION 2")) << peer.lines.joined();
        if (c.log.empty()) {
            ASSERT_TRUE(session.recorder->lines.waitFor("reconnect finished")) << peer.lines.joined();
            const size_t first = indexOf(peer.lines, "SESSIONSELECT command=2");
            ASSERT_NE(first, SIZE_MAX) << peer.lines.joined();
            EXPECT_NE(indexOf(peer.lines, "SESSIONSELECT command=2", first + 1), SIZE_MAX) << peer.lines.joined();
            EXPECT_EQ(countFrom(peer.lines, "SESSIONSELECT command=2", 0), 2u) << peer.lines.joined();
            EXPECT_EQ(countFrom(session.recorder->lines, "select ann", 0), 1u);
            continue;
        }
        ASSERT_TRUE(log.waitForCount("RFBConnection", c.log, 1, kBound)) << peer.lines.joined();
        if (std::string(c.name) == "missing") {
            ASSERT_TRUE(session.recorder->lines.waitFor("error -1502")) << session.recorder->lines.joined();
            EXPECT_EQ(countFrom(peer.lines, "SESSIONSELECT", 0), 0u);
        }
        EXPECT_FALSE(session.recorder->lines.waitFor("reconnect finished", nullptr, 0, nullptr, 0));
    }
}

// A reconnect puts the lock back: the new connection's first lock state differs from the one
// the session had, so the lock is sent again.
TEST(RFBConnectionAppleFake, AReconnectReappliesTheLock)
{
    FakeClock clock;
    ApplePeer peer("--serve 2");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    ASSERT_TRUE(session.recorder->lines.waitFor("lock 0"));
    ASSERT_EQ(session.rfb->lockScreen(true, str("away").get()), 0);
    ASSERT_TRUE(peer.lines.waitFor("VISIBILITY action=0")) << peer.lines.joined();
    ASSERT_TRUE(peer.send("close"));
    ASSERT_TRUE(waitUntil([&] { return session.rfb->isWaitingToReconnect(); }));
    clock.advanceSeconds(2.0);
    size_t second = SIZE_MAX;
    ASSERT_TRUE(peer.lines.waitFor("CONNECTION 2", nullptr, 0, &second)) << peer.lines.joined();
    std::string line;
    ASSERT_TRUE(peer.lines.waitFor("VISIBILITY action=0", &line, second)) << peer.lines.joined();
    EXPECT_EQ(field(line, "text"), hex("away"));
    EXPECT_TRUE(session.rfb->isScreenLocked());
}

// A physical change resizes and blackens the framebuffer and asks for all of it; a logical one
// sets the shown rectangle and the scale; a placeholder changes nothing.
TEST(RFBConnectionAppleFake, DisplayGeometry)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0);
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    Lines& events = session.recorder->lines;
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    // The handshake's display information changed the list, but sizes are told only once the
    // first frame is complete.
    EXPECT_EQ(countFrom(events, "size", 0), 0u) << events.joined();

    // A high-resolution screen: 128 x 96 pixels for 64 x 48 points.
    const size_t from = peer.lines.count();
    ASSERT_TRUE(peer.send("size 128 96"));
    ASSERT_TRUE(peer.send("displayinfo 128 96 64 48 0 1:64:48"));
    ASSERT_TRUE(peer.lines.waitFor("UPDATE incremental=0", nullptr, from)) << peer.lines.joined();
    ASSERT_TRUE(events.waitFor("size 64x48")) << events.joined();
    EXPECT_EQ(layer->size().width, 128);
    EXPECT_EQ(layer->size().height, 96);
    EXPECT_EQ(layer->framebuffer()->scale(), 2.0);
    EXPECT_EQ(shownRect(session).width, 64);

    // The logical size alone: the shown rectangle and the scale follow, the framebuffer stays.
    ASSERT_TRUE(peer.send("displayinfo 128 96 128 96 0 1:128:96"));
    ASSERT_TRUE(events.waitFor("size 128x96")) << events.joined();
    EXPECT_EQ(layer->framebuffer()->scale(), 1.0);

    // A placeholder of 6000 x 6004 points changes nothing: the next real one is the only change.
    ASSERT_TRUE(peer.send("displayinfo 128 96 6000 6004 0 1:6000:6004"));
    ASSERT_TRUE(peer.send("displayinfo 130 96 130 96 0 1:130:96"));
    ASSERT_TRUE(events.waitFor("size 130x96")) << events.joined();
    EXPECT_FALSE(events.waitFor("size 6000", nullptr, 0, nullptr, 0)) << events.joined();
    EXPECT_EQ(layer->size().width, 130);
}

TEST(RFBConnectionAppleFake, TheEntrysDisplayAgainstTheServers)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0, [](RFBSettings* entry) { entry->setActiveDisplayID(7); });
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    // The handshake's display list has only display 1: display 7 is gone, the server's stays.
    EXPECT_EQ(activeDisplay(session), 1);
    EXPECT_EQ(countFrom(peer.lines, "SETDISPLAY", 0), 0u);

    // Display 1 chosen, the server showing display 2 of two: display 1 is asked for.
    const size_t from = peer.lines.count();
    ASSERT_TRUE(peer.send("displayinfo 64 48 64 48 0 1:32:48,2:64:48"));
    ASSERT_TRUE(peer.lines.waitFor("SETDISPLAY combine=0 id=1", nullptr, from)) << peer.lines.joined();
    ASSERT_TRUE(session.recorder->lines.waitFor("settings"));
    YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
    YSmartPtr<YArray> list = YCastPtr<RFBSettings>(copy.get())->displayList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3u);

    // All displays chosen live: SetDisplay with id 0 and the combine flag, and no update request
    // until the server's display information for it.
    YSmartPtr<RFBServerSettings> next = session.connection->settingsCopy();
    YCastPtr<RFBSettings>(next.get())->setActiveDisplayID(-1);
    session.connection->applyLiveSettings(next.get());
    size_t at = SIZE_MAX;
    ASSERT_TRUE(peer.lines.waitFor("SETDISPLAY combine=1 id=0", nullptr, from, &at)) << peer.lines.joined();
    LogCapture log;
    ASSERT_TRUE(peer.send("bell-after 0.5"));
    ASSERT_TRUE(log.waitForCount("RFBClient", "Bell message.", 1, kBound));
    EXPECT_EQ(countFrom(peer.lines, "UPDATE", at), 0u) << peer.lines.joined();
    ASSERT_TRUE(peer.send("displayinfo 64 48 64 48 0 1:32:48,2:64:48"));
    ASSERT_TRUE(peer.lines.waitFor("UPDATE incremental=0", nullptr, at)) << peer.lines.joined();
    EXPECT_EQ(activeDisplay(session), -1);
}

// setServerScale keeps at most 1.0; the loop sends the scale, asks for no update until the
// display information, and sends nothing for a scale the framebuffer already has.
TEST(RFBConnectionAppleFake, ServerScaling)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0, [](RFBSettings* entry) { entry->setAppleServerScalingEnabled(true); });
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    ASSERT_EQ(session.connection->setServerScale(1.5), 0);
    EXPECT_EQ(session.rfb->serverScale(), 1.0);

    ASSERT_EQ(session.connection->setServerScale(0.5), 0);
    size_t at = SIZE_MAX;
    ASSERT_TRUE(peer.lines.waitFor("SERVERSCALING scale=0.5000", nullptr, 0, &at)) << peer.lines.joined();
    // Full size was asked first, which the framebuffer has: that sent nothing.
    EXPECT_EQ(countFrom(peer.lines, "SERVERSCALING", 0), 1u);
    // Scaling is active: the server is not asked for updates until it tells the new geometry.
    LogCapture log;
    ASSERT_TRUE(peer.send("bell-after 0.5"));
    ASSERT_TRUE(log.waitForCount("RFBClient", "Bell message.", 1, kBound));
    EXPECT_EQ(countFrom(peer.lines, "UPDATE", at), 0u) << peer.lines.joined();
    ASSERT_TRUE(peer.send("size 32 24"));
    ASSERT_TRUE(peer.send("displayinfo 32 24 64 48 0 1:64:48"));
    ASSERT_TRUE(peer.lines.waitFor("UPDATE", nullptr, at + 1)) << peer.lines.joined();
    EXPECT_EQ(session.rfb->frameBufferLayer()->framebuffer()->scale(), 0.5);

    // 0.97 counts as full size, which differs from the half the server draws now.
    ASSERT_EQ(session.connection->setServerScale(0.97), 0);
    ASSERT_TRUE(peer.lines.waitFor("SERVERSCALING scale=1.0000", nullptr, at)) << peer.lines.joined();
    const size_t from = session.recorder->lines.count();
    ASSERT_TRUE(peer.send("size 64 48"));
    ASSERT_TRUE(peer.send("displayinfo 64 48 64 48 0 1:64:48"));
    ASSERT_TRUE(session.recorder->lines.waitFor("size 64x48", nullptr, from)) << session.recorder->lines.joined();
    // The scale the framebuffer has (within 0.0001) sends nothing.
    ASSERT_EQ(session.connection->setServerScale(0.99995), 0);
    ASSERT_TRUE(peer.send("misc 4"));
    ASSERT_TRUE(log.waitForCount("RFBConnection", "tickle.", 1, kBound));
    EXPECT_EQ(countFrom(peer.lines, "SERVERSCALING", 0), 2u) << peer.lines.joined();
}

// With continuous updates asked for, the loop turns them on after the first frame and asks for
// nothing more; a pause turns them off.
TEST(RFBConnectionAppleFake, ContinuousUpdates)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0, [](RFBSettings* entry) { entry->setAutoUpdateFramebuffer(true); });
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    size_t at = SIZE_MAX;
    ASSERT_TRUE(peer.lines.waitFor("AUTOUPDATE state=0 rect=0,0,64,48", nullptr, 0, &at)) << peer.lines.joined();
    LogCapture log;
    ASSERT_TRUE(peer.send("update"));
    ASSERT_TRUE(peer.send("bell-after 0.5"));
    ASSERT_TRUE(log.waitForCount("RFBClient", "Bell message.", 1, kBound));
    EXPECT_EQ(countFrom(peer.lines, "UPDATE", at), 0u) << peer.lines.joined();
    session.connection->pause();
    ASSERT_TRUE(peer.lines.waitFor("AUTOUPDATE state=4294967295 rect=0,0,0,0", nullptr, at)) << peer.lines.joined();
    ASSERT_TRUE(session.waitForState(RFBConnection::kStatePaused));
}

// A lock asked before the session runs waits for the server's first lock state: sent when that
// differs, only recorded when it already matches; a running session sends at once.
TEST(RFBConnectionAppleFake, ScreenLocking)
{
    struct Case {
        const char* name;
        int32_t serverLock;
        bool sent;
    };
    for (const Case& c : {Case{"differs", 0, true}, Case{"matches", 1, false}}) {
        SCOPED_TRACE(c.name);
        ApplePeer peer("--lock-flags " + std::to_string(c.serverLock));
        REQUIRE_APPLE_PEER(peer);
        AppleSession session(peer.port, 0);
        ASSERT_EQ(session.rfb->lockScreen(true, str("Back soon").get()), 0);
        ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
        if (c.sent) {
            std::string line;
            ASSERT_TRUE(peer.lines.waitFor("VISIBILITY action=0", &line)) << peer.lines.joined();
            EXPECT_EQ(field(line, "text"), hex("Back soon"));
            EXPECT_FALSE(session.recorder->lines.waitFor("lock", nullptr, 0, nullptr, 0));
        } else {
            ASSERT_TRUE(session.recorder->lines.waitFor("lock 1"));
            EXPECT_EQ(countFrom(peer.lines, "VISIBILITY", 0), 0u);
        }
        EXPECT_TRUE(session.rfb->isScreenLocked());
        EXPECT_TRUE(session.rfb->isScreenLockingSupported());
    }
    // Running: unlocking is sent at once, its text cut to 512 bytes.
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0);
    ASSERT_TRUE(session.startAndShow());
    ASSERT_TRUE(session.recorder->lines.waitFor("lock 0"));
    ASSERT_EQ(session.rfb->lockScreen(true, str(std::string(600, 'm').c_str()).get()), 0);
    std::string line;
    ASSERT_TRUE(peer.lines.waitFor("VISIBILITY action=0", &line)) << peer.lines.joined();
    EXPECT_EQ(field(line, "length"), "512");
    EXPECT_EQ(session.rfb->lockScreen(true, nullptr), 0);
    EXPECT_EQ(countFrom(peer.lines, "VISIBILITY", 0), 1u);

    // Without command 12 the answer is -1.
    ApplePeer bare("--commands 0,1,2,3,10,11,13,20");
    REQUIRE_APPLE_PEER(bare);
    AppleSession old(bare.port, 0);
    ASSERT_TRUE(old.startAndShow()) << bare.lines.joined();
    EXPECT_FALSE(old.rfb->isScreenLockingSupported());
    EXPECT_EQ(old.rfb->lockScreen(true, nullptr), -1);
}

// Drag and drop: the messages of a drag, a drop with the dropped text and one without, the
// server's drag reply, and the file request that uploads only what was dropped here.
TEST(RFBConnectionAppleFake, DragDropAndTheFileCopyHooks)
{
    RecordingFileTransfer::registerOnce();
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    const uint32_t flags = kHVInitFlagDragAndDrop | kHVInitFlagAppleFileTransfer;
    AppleSession session(peer.port, flags);
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    Lines& calls = RecordingFileTransfer::calls();
    const size_t firstCall = calls.count();
    ASSERT_TRUE(calls.waitFor("drained", nullptr, 0)) << calls.joined();

    ASSERT_EQ(session.rfb->startDrag(), 0);
    std::string line;
    ASSERT_TRUE(peer.lines.waitFor("DRAG id=", &line)) << peer.lines.joined();
    const std::string dragId = field(line, "id");
    EXPECT_EQ(std::strtoul(dragId.c_str(), nullptr, 16), session.rfb->dragObject()->sessionId());

    // A file request before anything was dropped here sends nothing, even when the server's drag
    // reply named files.
    ASSERT_TRUE(peer.send("drag " + dragId + " " + scrapHex("from the Mac")));
    ASSERT_TRUE(session.recorder->lines.waitFor("drag from the Mac")) << session.recorder->lines.joined();
    ASSERT_TRUE(peer.send("filerequest " + hex("/Users/ann/Desktop")));
    LogCapture log;
    ASSERT_TRUE(peer.send("misc 4"));
    ASSERT_TRUE(log.waitForCount("RFBConnection", "tickle.", 1, kBound));
    EXPECT_FALSE(calls.waitFor("send", nullptr, firstCall, nullptr, 0)) << calls.joined();

    HVAppleDrag* drag = session.rfb->dragObject();
    drag->finishSession();
    drag->clipboard()->setText(str("dropped text").get());
    ASSERT_EQ(session.rfb->drop(), 0);
    ASSERT_TRUE(peer.lines.waitFor("DROP", &line)) << peer.lines.joined();
    EXPECT_EQ(std::strtoul(field(line, "id").c_str(), nullptr, 16), drag->sessionId());
    EXPECT_NE(vncclipboard::fromHex(field(line, "scrap")).find("dropped text"), std::string::npos);
    ASSERT_EQ(session.rfb->dropWithoutData(), 0);
    ASSERT_TRUE(peer.lines.waitFor("DROP id=" + field(line, "id") + " size=0 scrap=", nullptr, 0)) << peer.lines.joined();

    // Files dropped here: the server's request uploads them into its folder.
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    paths->addObject(str("/tmp/a.txt").get());
    paths->addObject(str("/tmp/b").get());
    drag->clipboard()->setFilePaths(paths.get());
    // Dropped as the viewer drops them; the server then asks where they go.
    ASSERT_EQ(session.rfb->drop(), 0);
    ASSERT_TRUE(peer.send("filerequest " + hex("/Users/ann/Desktop")));
    ASSERT_TRUE(calls.waitFor("send /tmp/a.txt,/tmp/b to /Users/ann/Desktop", nullptr, firstCall)) << calls.joined();

    ASSERT_TRUE(peer.send("filecopy 7 3 " + hex("data")));
    ASSERT_TRUE(calls.waitFor("route 3 7 data", nullptr, firstCall)) << calls.joined();
    YSmartPtr<YMutableArray> wanted = YMutableArray::arrayWithObject(str("/Users/ann/report.pdf").get());
    ASSERT_EQ(session.rfb->retrieveFiles(wanted.get(), str("/tmp/in").get()), 0);
    ASSERT_TRUE(calls.waitFor("retrieve /Users/ann/report.pdf to /tmp/in", nullptr, firstCall)) << calls.joined();

    session.connection->cancel();
    EXPECT_TRUE(calls.waitFor("cancel", nullptr, firstCall)) << calls.joined();
}

TEST(RFBConnectionAppleFake, DragAndDropWhileReconnectingAndWithoutTheFeature)
{
    FakeClock clock;
    ApplePeer peer("--serve 2");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    // Opened without drag and drop: a drag sends nothing, a drop is refused.
    EXPECT_EQ(session.rfb->startDrag(), 0);
    EXPECT_EQ(session.rfb->drop(), -1);
    EXPECT_EQ(session.rfb->dropWithoutData(), 0);
    ASSERT_TRUE(peer.send("close"));
    ASSERT_TRUE(waitUntil([&] { return session.rfb->isWaitingToReconnect(); }));
    for (YResult result : {session.rfb->startDrag(), session.rfb->drop(), session.rfb->dropWithoutData(),
                           session.rfb->retrieveFiles(nullptr, nullptr)})
        EXPECT_EQ(result, -1504);
    EXPECT_EQ(countFrom(peer.lines, "DRAG", 0) + countFrom(peer.lines, "DROP", 0), 0u);
}

TEST(RFBConnectionAppleFake, ServerNotices)
{
    ApplePeer peer("");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0);
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    Lines& events = session.recorder->lines;
    ASSERT_TRUE(peer.send("misc 5"));
    ASSERT_TRUE(peer.send("misc 6"));
    // A 2 x 2 picture in the pixel format the session asked for, and a name.
    std::string format;
    ASSERT_TRUE(peer.lines.waitFor("PIXELFORMAT", &format));
    const size_t pictureBytes = 2 * 2 * std::stoul(field(format, "bpp")) / 8;
    ASSERT_TRUE(peer.send("userinfo 2 2 " + hex("Ann") + " 0 " + std::string(pictureBytes * 2, 'f')));
    ASSERT_TRUE(events.waitFor("sleep 1"));
    ASSERT_TRUE(events.waitFor("sleep 0"));
    ASSERT_TRUE(events.waitFor("user Ann 2x2")) << events.joined();
    ASSERT_TRUE(peer.send("misc 1"));
    ASSERT_TRUE(events.waitFor("closed"));
    // The next message is not read: the session ends on -2006.
    ASSERT_TRUE(peer.send("bell"));
    ASSERT_TRUE(events.waitFor("error -2006")) << events.joined();

    // Sleep notices are not given with init flag 0x200.
    ApplePeer quiet("");
    REQUIRE_APPLE_PEER(quiet);
    AppleSession muted(quiet.port, kHVInitFlagNoSleepNotification);
    ASSERT_TRUE(muted.startAndShow());
    ASSERT_TRUE(quiet.send("misc 5"));
    ASSERT_TRUE(quiet.send("userinfo 0 0 " + hex("Bo") + " 0 -"));
    ASSERT_TRUE(muted.recorder->lines.waitFor("user Bo none"));
    EXPECT_FALSE(muted.recorder->lines.waitFor("sleep", nullptr, 0, nullptr, 0));
}

// A live change of the scaling choice applies the session's scale, or full size when scaling is
// off; an UltraVNC entry answers it with its own scale message.
TEST(RFBConnectionAppleFake, ScalingChoiceChangedLive)
{
    {
        ApplePeer peer("");
        REQUIRE_APPLE_PEER(peer);
        AppleSession session(peer.port, 0);
        ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
        ASSERT_EQ(session.connection->setServerScale(0.5), 0);
        YSmartPtr<RFBServerSettings> next = session.connection->settingsCopy();
        YCastPtr<RFBSettings>(next.get())->setAppleServerScalingEnabled(true);
        session.connection->applyLiveSettings(next.get());
        ASSERT_TRUE(peer.lines.waitFor("SERVERSCALING scale=0.5000")) << peer.lines.joined();
    }
    ApplePeer peer("--plain");
    REQUIRE_APPLE_PEER(peer);
    AppleSession session(peer.port, 0, [](RFBSettings* entry) { entry->setServerType(str("ultra").get()); });
    ASSERT_TRUE(session.startAndShow()) << peer.lines.joined();
    YSmartPtr<RFBServerSettings> next = session.connection->settingsCopy();
    RFBSettings* changed = YCastPtr<RFBSettings>(next.get());
    changed->setAppleServerScalingEnabled(!changed->isAppleServerScalingEnabled());
    session.connection->applyLiveSettings(next.get());
    ASSERT_TRUE(peer.lines.waitFor("ULTRASCALE factor=2")) << peer.lines.joined();
}
