// The RDP session against the tests' own RDP server (Tests/RDPPeer/rdp_session_peer.py), which
// takes it over TLS through the whole connection to the active state and then does what a test
// asks: hands over an auto-reconnect cookie and drops the connection, refuses or stalls the
// reconnects, reactivates at a new desktop size, logs the user off, breaks the TLS handshake, or
// sends dynamic channel PDUs to be dropped and then breaks the "drdynvc" channel's framing.

#include "RDP/client/RDPCertStore.h"
#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/ToneMeasure.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

constexpr double kRDPConnectionPeerTestBound = 30.0;
constexpr const char* kRDPConnectionPeerTestFirstCookie = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kRDPConnectionPeerTestSecondCookie = "f0e1d2c3b4a5968778695a4b3c2d1e0f";

class RDPConnectionPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }
    // The peer, each client connection taking the next action.
    void startPeer(const std::vector<std::string>& actions)
    {
        peer = std::make_unique<halvane::test::TestDaemon>("rdp-session-peer");
        ASSERT_EQ(halvane::test::rdp::startSessionPeer(*peer, actions), "");
        port = peer->port();
    }
    void makeSession(uint32_t flags)
    {
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(port),
                                                   std::function<void(RDPSettings*)>{}, flags);
        ASSERT_TRUE(session->rdp);
    }
    // A session through to its first painted frame, both waits answered.
    void connect(uint32_t flags)
    {
        ASSERT_NO_FATAL_FAILURE(makeSession(flags));
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
    }
    std::string peerResults() const
    {
        return (peer ? peer->readFile("results.txt") : "") + halvane::test::rdp::logRecordsText(logs);
    }
    bool peerWrote(const std::string& text) const
    {
        return peer->waitForText("results.txt", text, kRDPConnectionPeerTestBound);
    }
    // A test of whether the peer wrote the text, waiting a fifth of a second for it.
    std::function<bool()> reached(const std::string& text) const
    {
        return [this, text] { return peer->waitForText("results.txt", text, 0.2); };
    }
    // The peer's action after the active state waits for the session's first input.
    void sendInput() { EXPECT_EQ(session->connection->sendPointerEvent(0, 3, 3, false), 0); }
    // Cancels and waits for the session thread; the seconds that took.
    double cancelAndJoin()
    {
        YSmartPtr<YThread> thread = session->rdp->thread();
        const auto begun = std::chrono::steady_clock::now();
        session->connection->cancel();
        thread->join();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    }

    void expectEverySessionsTone(int sessions);

    halvane::test::LogCapture logs;
    halvane::test::rdp::TrustTestCa trust;
    int port = 0;
    std::unique_ptr<halvane::test::TestDaemon> peer;
    std::unique_ptr<RDPTestSession> session;
};

TEST_F(RDPConnectionPeerTest, ADropReconnectsWithTheServersCookieAndWaitsLongerEachRefusal)
{
    halvane::test::FakeClock clock;
    const halvane::test::rdp::RDPReconnectWaits waits{logs, clock};
    ASSERT_NO_FATAL_FAILURE(startPeer({std::string("session,cookie=") + kRDPConnectionPeerTestFirstCookie + ",paint,end=drop",
                                       "refuse", "refuse",
                                       std::string("session,cookie=") + kRDPConnectionPeerTestSecondCookie +
                                           ",paint,end=drop",
                                       "refuse", "session,paint"}));
    ASSERT_NO_FATAL_FAILURE(connect(0x8));
    const YSmartPtr<RFBFramebuffer> framebuffer = session->rdp->framebuffer();
    const YSmartPtr<HVGLFrameBufferLayer> layer = session->rdp->frameBufferLayer();
    const YSmartPtr<HVGLVideoLayer> video = session->rdp->videoLayer();
    ASSERT_TRUE(peerWrote("cookie sent\n")) << peerResults();

    // The drop: the first attempt at once, refused, then 2 s; refused again, then 4 s. The clock
    // moves only until the attempt after each wait has reached the peer, so that no time-out of
    // the connect itself runs out on it.
    sendInput();
    ASSERT_TRUE(session->recorder->waitFor("reconnect starting")) << session->recorder->all() << peerResults();
    ASSERT_TRUE(waits.begun(1)) << peerResults();
    EXPECT_TRUE(peerWrote("connection 2\n")) << "the first attempt does not wait\n" << peerResults();
    ASSERT_TRUE(waits.advanceUntil(reached("connection 3\n"), 2.0)) << session->recorder->all() << peerResults();
    ASSERT_TRUE(waits.begun(2)) << peerResults();
    ASSERT_TRUE(waits.advanceUntil(reached("connection 4\n"), 2.0)) << session->recorder->all() << peerResults();
    ASSERT_TRUE(session->recorder->waitFor("reconnect finished")) << session->recorder->all() << peerResults();
    EXPECT_EQ(waits.logged(), (std::vector<std::string>{"2.00 ", "4.00 "}));

    // The fourth connection carried the first cookie, its verifier keyed with the server's bits.
    std::string recorded = peerResults();
    EXPECT_NE(recorded.find("connection 1\ntls\ninfo cookie none\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("connection 4\ntls\ninfo cookie 7 ok length 28 version 1\n"), std::string::npos)
        << recorded;
    EXPECT_EQ(session->rdp->framebuffer(), framebuffer);
    EXPECT_EQ(session->rdp->frameBufferLayer(), layer);
    EXPECT_EQ(session->rdp->videoLayer(), video);
    EXPECT_TRUE(session->renderer->hasContent());

    // A later drop: at once, then 1 s, with the cookie the reconnected server gave.
    sendInput();
    ASSERT_TRUE(waits.begun(3)) << session->recorder->all() << peerResults();
    ASSERT_TRUE(waits.advanceUntil(reached("connection 6\n"), 1.0)) << session->recorder->all() << peerResults();
    EXPECT_TRUE(halvane::test::rdp::becomesTrue(kRDPConnectionPeerTestBound, [this] {
        return session->recorder->countOf("reconnect finished") == 2;
    })) << session->recorder->all() << peerResults();
    EXPECT_EQ(waits.logged(), (std::vector<std::string>{"2.00 ", "4.00 ", "1.00 "}));
    recorded = peerResults();
    EXPECT_NE(recorded.find("connection 6\ntls\ninfo cookie 7 ok length 28 version 1\n"), std::string::npos)
        << recorded;

    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 2u);
    EXPECT_EQ(session->recorder->countOf("auth"), 1u);
    EXPECT_EQ(session->recorder->countOf("validated"), 1u);
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_EQ(recorded.find("error"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("unexpected"), std::string::npos) << recorded;
}

// Two frames of the whole screen sent back to back: with a view drawing the session's frames, the
// second is written over the first only once the view has taken it (the test's clock stands
// still, so the wait's bound never passes), and each shows.
TEST_F(RDPConnectionPeerTest, AWholeScreenFrameIsKeptUntilTheViewTookItBeforeTheNextIsWritten)
{
    halvane::test::FakeClock clock;
    ASSERT_NO_FATAL_FAILURE(startPeer({"session,size=64x48,paint,twice"}));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    const YSmartPtr<RFBFramebuffer> framebuffer = session->rdp->framebuffer();
    YSmartPtr<HVGLFrameBufferLayer> layer = YCast<HVGLFrameBufferLayer>(session->renderer->layerAtIndex(0));
    ASSERT_TRUE(framebuffer && layer);
    std::atomic<int> completed{0};
    session->renderer->setFrameCompletedHandler([&] { ++completed; });
    // What the view does with a frame: under the layer's lock, takes its changed rectangle and
    // reads the pixels; the colour of one of them here.
    auto take = [&] {
        std::lock_guard<HVGLFrameBufferLayer> shown(*layer);
        framebuffer->takeDirtyRect();
        std::lock_guard<YMutexInline> pixels(framebuffer->lock());
        uint16_t pixel = 0;
        std::memcpy(&pixel, framebuffer->bitmap()->pixelsOfRow(20) + 30 * 2, 2);
        return pixel;
    };
    take();
    sendInput();
    ASSERT_TRUE(peerWrote("sent twice\n")) << peerResults();
    ASSERT_TRUE(halvane::test::rdp::becomesTrue(kRDPConnectionPeerTestBound, [&] { return completed >= 1; }));
    EXPECT_EQ(take(), 0x3186) << "the first frame was written over before the view took it";
    ASSERT_TRUE(halvane::test::rdp::becomesTrue(kRDPConnectionPeerTestBound, [&] { return completed >= 2; }));
    EXPECT_EQ(take(), 0xC618);
    session->renderer->setFrameCompletedHandler(nullptr);
}

TEST_F(RDPConnectionPeerTest, AReactivationAtANewSizeGivesAFreshFramebufferOfThatSize)
{
    ASSERT_NO_FATAL_FAILURE(startPeer({"session,paint,end=1280x1024"}));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    const YSmartPtr<RFBFramebuffer> framebuffer = session->rdp->framebuffer();
    EXPECT_EQ(framebuffer->size(), (YIntSize{1024, 768}));
    sendInput();
    ASSERT_TRUE(session->recorder->waitFor("size 1280x1024")) << session->recorder->all() << peerResults();
    ASSERT_TRUE(peerWrote("reactivated 1280x1024\n")) << peerResults();
    EXPECT_EQ(session->rdp->framebuffer(), framebuffer);
    EXPECT_EQ(framebuffer->size(), (YIntSize{1280, 1024}));
    // The block painted before is gone: the whole new screen holds the default colour.
    halvane::test::RGBImage black;
    black.width = 1280;
    black.height = 1024;
    black.rgb.assign(size_t(black.width * black.height * 3), 0);
    EXPECT_EQ(halvane::test::rdp::framebufferDifferences(*session, black), 0);
    EXPECT_EQ(session->recorder->countOf("size "), 1u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
}

// A reactivation that takes a 32-bit desktop to 8 bits gives the GDI a new screen of the 8-bit
// session's pixel size (5-6-5) and the picture painted after it comes out in its palette's
// colours, whether the palette was sent before the deactivation or after the reactivation; the
// size is the same, so no size change is told.
TEST_F(RDPConnectionPeerTest, AReactivationFrom32To8BitsTakesTheNewDepthAndItsPalette)
{
    using halvane::test::rdp::peerTestImage;
    for (const char* palette : {"", ",palette=before"}) {
        SCOPED_TRACE(palette);
        ASSERT_NO_FATAL_FAILURE(startPeer({std::string("session,size=64x48,bpp=32,picture") + palette + ",end=64x48x8"}));
        ASSERT_NO_FATAL_FAILURE(connect(0));
        long differ = -1;
        EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(*session, peerTestImage(64, 48, 32), kRDPConnectionPeerTestBound,
                                                           &differ))
            << differ;
        EXPECT_EQ(session->rdp->framebuffer()->bitmap()->bytesPerPixel(), 4);
        sendInput();
        ASSERT_TRUE(peerWrote("pictured again\n")) << peerResults();
        EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(*session, peerTestImage(64, 48, 8), kRDPConnectionPeerTestBound,
                                                           &differ, 8))
            << differ;
        EXPECT_EQ(session->rdp->framebuffer()->bitmap()->bytesPerPixel(), 2);
        EXPECT_EQ(session->rdp->gdi()->sessionBpp, 8);
        EXPECT_EQ(session->recorder->countOf("size "), 0u) << session->recorder->all();
        EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
        session.reset();
    }
}

TEST_F(RDPConnectionPeerTest, ALogOffEndsTheSessionOnceWithoutAReconnect)
{
    ASSERT_NO_FATAL_FAILURE(
        startPeer({std::string("session,cookie=") + kRDPConnectionPeerTestFirstCookie + ",paint,end=logoff"}));
    ASSERT_NO_FATAL_FAILURE(connect(0x8));
    ASSERT_TRUE(peerWrote("cookie sent\n")) << peerResults();
    sendInput();
    ASSERT_TRUE(session->recorder->waitFor("error 0")) << session->recorder->all() << peerResults();
    session->rdp->thread()->join();
    ASSERT_TRUE(peerWrote("logged off\n")) << peerResults();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("reconnect"), 0u) << session->recorder->all();
    EXPECT_EQ(peerResults().find("connection 2"), std::string::npos) << peerResults();
}

TEST_F(RDPConnectionPeerTest, ABrokenTlsHandshakeIsATlsError)
{
    ASSERT_NO_FATAL_FAILURE(startPeer({"tls-broken"}));
    ASSERT_NO_FATAL_FAILURE(makeSession(0x8));
    ASSERT_EQ(session->connection->start(), 0);
    ASSERT_TRUE(session->recorder->waitFor("error -3013")) << session->recorder->all() << peerResults();
    session->rdp->thread()->join();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("auth"), 0u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("reconnect"), 0u) << session->recorder->all();
}

// A reconnect attempt whose server reads the request and answers nothing leaves the session in a
// read that would last the 30 s connect bound; cancel cuts it.
TEST_F(RDPConnectionPeerTest, CancelDuringABlockedReadEndsTheThreadAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(
        startPeer({std::string("session,cookie=") + kRDPConnectionPeerTestFirstCookie + ",paint,end=drop", "stall"}));
    ASSERT_NO_FATAL_FAILURE(connect(0x8));
    ASSERT_TRUE(peerWrote("cookie sent\n")) << peerResults();
    sendInput();
    ASSERT_TRUE(peerWrote("connection 2\n")) << session->recorder->all() << peerResults();
    ASSERT_TRUE(session->renderer->hasContent());
    EXPECT_LT(cancelAndJoin(), 10.0);
    EXPECT_TRUE(peerWrote("connection 2\nclosed\n")) << peerResults();
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_FALSE(session->renderer->hasContent());
}

TEST_F(RDPConnectionPeerTest, StrayDynamicChannelPDUsAreDroppedAndOnlyLostChannelFramingEndsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(startPeer({"session,dvc=stray,paint,end=dvc-broken"}));
    ASSERT_NO_FATAL_FAILURE(connect(0));
    // After PDUs for a channel never made, cut short, empty and of an unknown command, the client
    // still answers a create request, and takes the close and a late DATA PDU for that channel.
    ASSERT_TRUE(peerWrote("dvc caps-response 1\ndvc strays sent\ndvc create-response 3 0\n")) << peerResults();
    ASSERT_TRUE(peerWrote("painted\n")) << peerResults();
    sendInput();
    ASSERT_TRUE(peerWrote("input\ndvc broken\n")) << session->recorder->all() << peerResults();
    ASSERT_TRUE(session->recorder->waitFor("error -1")) << session->recorder->all() << peerResults();
    session->rdp->thread()->join();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
    EXPECT_TRUE(logs.contains("RDPDynVC", kYLogLevelWarn, "drdynvc message lost to its channel framing"))
        << peerResults();
    EXPECT_EQ(peer->readFile("results.txt").find("error"), std::string::npos) << peerResults();
}

// A server that answers the TLS offer with standard RDP security, or with no negotiation response
// at all, and then encrypts nothing is asked about before anything of the user's leaves; once
// accepted the answer is kept for the host and port, and the next connection is not asked.
TEST_F(RDPConnectionPeerTest, AnUnencryptedServerIsAskedAboutOnceAndRememberedForItsHostAndPort)
{
    for (const char* security : {"rdp", "bare"}) {
        SCOPED_TRACE(security);
        const std::string action = std::string("session,paint,security=") + security;
        ASSERT_NO_FATAL_FAILURE(startPeer({action, action}));
        ASSERT_NO_FATAL_FAILURE(makeSession(0));
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("certificate 127.0.0.1 new")) << session->recorder->all() << peerResults();
        EXPECT_EQ(peer->readFile("results.txt").find("info cookie"), std::string::npos) << peerResults();
        session->rdp->acceptCertificate();
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all() << peerResults();
        const YSmartPtr<YString> storeKey = YStr("rdp.certStore");
        YSmartPtr<YDictionary> stored = session->connection->settingsCopy()->dictionaryForKey(storeKey.get());
        YSmartPtr<YData> kept = YMake<RDPCertStore>(stored.get())->certificate(YStr("127.0.0.1").get(), port);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->isEqual(YData::dataWithBytes("unencrypted", 11).get()));
        session.reset();

        session = std::make_unique<RDPTestSession>(
            "rdp://127.0.0.1:" + std::to_string(port),
            [&](RDPSettings* entry) { entry->setValueForKey(stored.get(), storeKey.get()); });
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
        EXPECT_EQ(session->recorder->countOf("certificate"), 0u) << session->recorder->all();
        session.reset();
    }
}

// A server that refuses the log-on of the Client Info's credentials says why in a Logon Errors
// field, or (as xrdp does) ends the session without a word: each ending is an authentication
// failure that names itself, never followed by a reconnect (which would be refused again); a
// server that told of a log-on before it ended, or a Client Info without a password, ends the
// session as a plain disconnect.
TEST_F(RDPConnectionPeerTest, ARefusedLogonNamesItself)
{
    const std::string unconfirmed = "the server ended the session before it reported a log-on: the user name or "
                                    "password may have been refused";
    const std::string cookie = std::string("session,cookie=") + kRDPConnectionPeerTestFirstCookie;
    struct Case {
        std::string action;
        bool password;
        std::string text;
    } cases[] = {
        {"session,logon=refused", true, unconfirmed},
        {"session,logon=error:C000006D:0", true, "the server refused the user name or password"},
        {"session,logon=error:C0000234:0", true, "the account is locked"},
        {"session,logon=error:C0000071:1", true, "the account's password has expired and must be changed"},
        {"session,logon=error:C000015B:2", true, "the server refused the log-on"},
        {cookie + ",logon=error:C000006D:0", true, "the server refused the user name or password"},
        {"session,logon=error:FFFFFFFE:5", true, ""},
        {cookie + ",logon=refused", true, ""},
        {"session,logon=refused", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + (c.password ? " with a password" : " without one"));
        ASSERT_NO_FATAL_FAILURE(startPeer({c.action}));
        session = std::make_unique<RDPTestSession>(
            "rdp://127.0.0.1:" + std::to_string(port),
            [&](RDPSettings* entry) {
                if (!c.password) return;
                entry->setValueForKey(YStr("user").get(), YStr("rdp.username").get());
                entry->setValueForKey(YStr("secret").get(), YStr("rdp.password").get());
            },
            0x8);
        ASSERT_TRUE(session->rdp);
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
        ASSERT_TRUE(peerWrote("logon refused\n")) << peerResults();
        ASSERT_TRUE(session->recorder->waitFor(c.text.empty() ? "error 0" : "error -2050"))
            << session->recorder->all() << peerResults();
        session->rdp->thread()->join();
        YSmartPtr<YString> text = session->connection->errorMessage();
        EXPECT_EQ(text ? text->UTF8String() : std::string(), c.text) << session->recorder->all();
        EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
        EXPECT_EQ(session->recorder->countOf("reconnect"), 0u) << session->recorder->all();
        EXPECT_EQ(peerResults().find("connection 2"), std::string::npos) << peerResults();
        session.reset();
    }
}

// An entry without the security negotiation (an imported file's "negotiate security layer:i:0")
// sends a connection request without a negotiation request, and the server that then speaks
// standard RDP security without encryption is asked about like any other before anything of the
// user's leaves.
TEST_F(RDPConnectionPeerTest, WithoutTheNegotiationTheServerIsAskedAboutAsAnyOtherWithoutTls)
{
    ASSERT_NO_FATAL_FAILURE(startPeer({"session,paint,security=bare"}));
    session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(port), [](RDPSettings* entry) {
        entry->setBool(false, YStr("rdp.negotiateSecurityLayer").get());
    });
    ASSERT_TRUE(session->rdp);
    ASSERT_EQ(session->connection->start(), 0);
    ASSERT_TRUE(session->recorder->waitFor("certificate 127.0.0.1 new")) << session->recorder->all() << peerResults();
    EXPECT_NE(peerResults().find("no negotiation (requested None)\n"), std::string::npos) << peerResults();
    EXPECT_EQ(peerResults().find("info cookie"), std::string::npos) << peerResults();
    session->rdp->acceptCertificate();
    ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
    session->connection->continueWithInit();
    ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all() << peerResults();
    EXPECT_EQ(session->recorder->countOf("certificate"), 1u) << session->recorder->all();
}

} // namespace

// Session after session against a peer that sends two seconds of an 880 Hz tone once its formats
// and training are answered: the tone reaches the local output (a PulseAudio null sink of the
// test's own, recorded from its monitor) whole, at its frequency and level.
void RDPConnectionPeerTest::expectEverySessionsTone(int sessions)
{
    halvane::test::PulseTestServer pulse({{"speakers", "Speakers", 44100}});
    HALVANE_REQUIRE(pulse.failure().empty(), pulse.failure());
    HALVANE_REQUIRE_TOOL("parec");
    ASSERT_NO_FATAL_FAILURE(startPeer(std::vector<std::string>(size_t(sessions), "session,paint,sound=880")));
    for (int i = 0; i < sessions; ++i) {
        SCOPED_TRACE(testing::Message() << "session " << i + 1);
        // What reaches the sink from before the session on.
        halvane::test::PulseMonitorRecording recording("speakers");
        ASSERT_EQ(recording.start(), "");
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(port), [](RDPSettings* entry) {
            entry->setValueForKey(YStr("rdp.redirectSoundQualityHigh").get(), YStr("rdp.redirectSound").get());
        }, 0x8);
        ASSERT_TRUE(session->rdp);
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all() << peerResults();
        session->connection->continueWithInit();
        std::vector<int16_t> recorded;
        halvane::test::LoudSpan span;
        const bool whole = recording.waitForTone(8000, 2.0, kRDPConnectionPeerTestBound, &recorded, &span);
        EXPECT_TRUE(whole) << recorded.size() / 2 << " frames recorded, none of the tone\n" << peerResults();
        if (whole) {
            EXPECT_EQ(halvane::test::toneDifference(recorded, 44100, 2, span, 880, 2.0, 0.5), "");
        }
        EXPECT_TRUE(peerWrote("sound confirmed\n")) << peerResults();
        cancelAndJoin();
        session.reset();
        if (!whole) break;
    }
}

// Sound plays in every session of a running program.
TEST_F(RDPConnectionPeerTest, EverySessionsToneReachesTheLocalOutput)
{
    expectEverySessionsTone(10);
}

// The one session of a program (the test's own, when it runs alone).
TEST_F(RDPConnectionPeerTest, OneSessionsToneReachesTheLocalOutput)
{
    expectEverySessionsTone(1);
}

// The first session of a freshly started program plays its sound: the test above, each time in a
// program of its own, ten times (a start costs the sanitized program about six seconds).
TEST_F(RDPConnectionPeerTest, TheFirstSessionOfAFreshProgramPlaysItsTone)
{
    HALVANE_REQUIRE_TOOL("parec");
    HALVANE_REQUIRE_TOOL("pulseaudio");
    EXPECT_EQ(halvane::test::freshRunsFailure("RDPConnectionPeerTest.OneSessionsToneReachesTheLocalOutput", 10), "");
}
