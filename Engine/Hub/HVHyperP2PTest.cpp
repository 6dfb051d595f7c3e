#include "Engine/Hub/HVHyperP2P.h"
#include "Engine/Hub/HubTestSupport.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace hub = halvane::test::hub;

// A step of the test clock just past the resend interval: a timer fires once the clock has
// passed its time.
constexpr uint64_t kHubP2PTestTick = 20001;

YSmartPtr<YSocketPosix> hubP2PTestSocket(const char* address = "127.0.0.1")
{
    return YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithString(YStr(address), 0));
}

// The far side played by hand: a bound socket that sends what the test says and keeps what
// arrives.
struct HubP2PTestPeer {
    YSmartPtr<YSocketPosix> socket = hubP2PTestSocket();

    YSmartPtr<YSocketEndpoint> endpoint() const { return socket->localEndpoint(); }
    void sendBytes(const void* bytes, uint64_t length, const YSocketEndpoint* to) const
    {
        uint64_t sent = 0;
        ASSERT_EQ(socket->sendTo(bytes, length, &sent, to), kYResultOK);
    }
    void send(const char* machineUID, const char* token, bool ack, const YSocketEndpoint* to) const
    {
        YSmartPtr<YMutableDictionary> datagram = YMutableDictionary::dictionary();
        if (machineUID) datagram->setObjectForKey(YStr(machineUID), YStr("machine_uid"));
        if (token) datagram->setObjectForKey(YStr(token), YStr("token"));
        if (ack) datagram->setBoolForKey(true, YStr("is_ack"));
        YSmartPtr<YData> bytes = YPropertyListWriter::binaryDataWithObject(datagram);
        sendBytes(bytes->bytes(), bytes->length(), to);
    }
    // Every datagram waiting now, decoded (null for what is no dictionary).
    std::vector<YSmartPtr<YDictionary>> drain() const
    {
        std::vector<YSmartPtr<YDictionary>> received;
        uint8_t buffer[4096];
        for (;;) {
            uint64_t count = 0;
            YSmartPtr<YSocketEndpoint> from;
            if (socket->receiveFrom(buffer, sizeof buffer, &count, &from) != kYResultOK) break;
            received.push_back(YCast<YDictionary>(YPropertyList::objectWithBinaryBytes(buffer, count).get()));
        }
        return received;
    }
};

// One stage on a run loop of the test's thread, with its recorder.
struct HubP2PRun {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<hub::P2PRecorder> recorder = YMake<hub::P2PRecorder>();
    YSmartPtr<HVHyperP2P> stage;

    HVHyperP2P* make(YSocketPosix* socket, const char* token, const char* own = "A", const char* peer = "B")
    {
        stage = YMake<HVHyperP2P>(loop, token ? YStr(token).get() : nullptr, socket, YStr(own), YStr(peer));
        recorder->attach(stage);
        stage->startPartyWait();
        return stage;
    }
    bool pump(const std::function<bool()>& done) { return halvane::test::pumpUntil(done, hub::kHubBound, loop); }
    ~HubP2PRun()
    {
        if (stage) stage->stop();
    }
};

YSmartPtr<YArray> hubP2PTestList(std::initializer_list<YSocketEndpoint*> endpoints)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (YSocketEndpoint* endpoint : endpoints) list->addObject(endpoint);
    return list;
}

bool hubP2PTestAck(const YDictionary* datagram)
{
    return datagram && datagram->objectForKey(YStr("is_ack")) && datagram->boolForKey(YStr("is_ack"));
}

} // namespace

// A datagram must carry the peer's machine and this stage's token; noise and strangers change
// nothing. The first valid one names the endpoint but fires nothing; the bursts then carry the
// acknowledgement, and the peer's acknowledging datagram fires the connected list.
TEST(HVHyperP2P, OnlyTheRightPeerAcknowledgesThePath)
{
    halvane::test::LogCapture log;
    HubP2PTestPeer peer;
    YSmartPtr<YSocketPosix> socket = hubP2PTestSocket();
    HubP2PRun run;
    HVHyperP2P* stage = run.make(socket, "tok");
    stage->startConnectAttempts(hubP2PTestList({peer.endpoint()}));
    YSmartPtr<YSocketEndpoint> target = socket->localEndpoint();

    std::mt19937 noise(7);
    std::vector<uint8_t> junk(YIOUDPStream::kDatagramCapacity);
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(noise());
    peer.sendBytes(junk.data(), junk.size(), target);
    peer.send("B", nullptr, true, target);
    peer.send("C", "tok", true, target);
    peer.send("B", "other", true, target);
    ASSERT_TRUE(run.pump([&] { return log.waitForCount("HVHyperP2P", "wrong machine uid", 3, 0); }));
    EXPECT_FALSE(stage->ackedEndpoint());
    for (const YSmartPtr<YDictionary>& datagram : peer.drain()) {
        ASSERT_TRUE(datagram);
        EXPECT_EQ(hub::hubText(datagram->objectForKey(YStr("machine_uid"))), "A");
        EXPECT_EQ(hub::hubText(datagram->objectForKey(YStr("token"))), "tok");
        EXPECT_FALSE(datagram->objectForKey(YStr("is_ack")));
    }

    peer.send("B", "tok", false, target);
    ASSERT_TRUE(run.pump([&] { return stage->ackedEndpoint() != nullptr; }));
    EXPECT_TRUE(stage->ackedEndpoint()->isEqual(peer.endpoint()));
    EXPECT_EQ(run.recorder->connects, 0);
    peer.drain();
    std::vector<YSmartPtr<YDictionary>> bursts;
    ASSERT_TRUE(run.pump([&] {
        for (const YSmartPtr<YDictionary>& datagram : peer.drain()) bursts.push_back(datagram);
        return !bursts.empty() && hubP2PTestAck(bursts.back());
    }));

    peer.send("B", "tok", true, target);
    ASSERT_TRUE(run.pump([&] { return run.recorder->connects == 1; }));
    EXPECT_TRUE(run.recorder->last->isEqual(peer.endpoint()));
    EXPECT_EQ(stage->candidates()->count(), 1u);
}

// A stage asked to attempt with no candidates sends nothing; the peer's datagram from an
// endpoint it did not know is adopted, and the attempts start towards it.
TEST(HVHyperP2P, AnUnknownSenderIsAdoptedAndTheAttemptsStart)
{
    halvane::test::LogCapture log;
    HubP2PTestPeer peer;
    YSmartPtr<YSocketPosix> socket = hubP2PTestSocket();
    HubP2PRun run;
    HVHyperP2P* stage = run.make(socket, nullptr);
    stage->startConnectAttempts(YArray::array());
    halvane::test::pumpPending(run.loop);
    EXPECT_TRUE(peer.drain().empty());
    EXPECT_FALSE(log.contains("HVHyperP2P", kYLogLevelDebug, "starting connect attempts"));

    peer.send("B", nullptr, false, socket->localEndpoint());
    std::vector<YSmartPtr<YDictionary>> bursts;
    ASSERT_TRUE(run.pump([&] {
        for (const YSmartPtr<YDictionary>& datagram : peer.drain()) bursts.push_back(datagram);
        return !bursts.empty();
    }));
    ASSERT_TRUE(bursts[0]);
    EXPECT_FALSE(bursts[0]->objectForKey(YStr("token")));
    ASSERT_EQ(stage->candidates()->count(), 1u);
    EXPECT_TRUE(stage->candidates()->objectAtIndex(0)->isEqual(peer.endpoint()));
    EXPECT_TRUE(log.contains("HVHyperP2P", kYLogLevelDebug, "This is new endpoint, not in candidates, adding"));
}

// On the test clock: a burst at once and one every 20 ms, to candidates of the socket's family
// only; a second call re-arms the 5 s deadline without a second resend timer; the deadline
// fails the stage, which then sends, reads and fires nothing.
TEST(HVHyperP2P, BurstsDeadlineAndStop)
{
    halvane::test::LogCapture log;
    halvane::test::FakeClock clock;
    HubP2PTestPeer peer, later;
    YSmartPtr<YSocketPosix> socket = hubP2PTestSocket();
    HubP2PRun run;
    HVHyperP2P* stage = run.make(socket, "tok");
    YSmartPtr<YSocketEndpoint> v6 = YSocketEndpoint::endpointWithString(YStr("::1"), 9);
    stage->startConnectAttempts(hubP2PTestList({peer.endpoint(), v6}));
    for (int tick = 0; tick < 50; ++tick) {
        clock.advanceMicroseconds(kHubP2PTestTick);
        halvane::test::pumpPending(run.loop);
    }
    EXPECT_EQ(peer.drain().size(), 51u);
    EXPECT_TRUE(log.contains("HVHyperP2P", kYLogLevelDebug, "Wrong socket address family"));

    clock.advanceSeconds(3.0);
    halvane::test::pumpPending(run.loop);
    stage->startConnectAttempts(hubP2PTestList({later.endpoint()}));
    EXPECT_EQ(run.loop->timerCount(), 2);
    clock.advanceSeconds(4.0);
    halvane::test::pumpPending(run.loop);
    EXPECT_EQ(run.recorder->failures, 0);
    EXPECT_FALSE(later.drain().empty());
    clock.advanceSeconds(1.1);
    halvane::test::pumpPending(run.loop);
    EXPECT_EQ(run.recorder->failures, 1);
    EXPECT_EQ(run.loop->timerCount(), 0);

    // Stopped: nothing goes out, nothing that comes in counts.
    peer.drain();
    peer.send("B", "tok", true, socket->localEndpoint());
    clock.advanceSeconds(1.0);
    halvane::test::pumpPending(run.loop);
    EXPECT_FALSE(halvane::test::pumpUntil([&] { return stage->ackedEndpoint() != nullptr; }, 0.2, run.loop));
    EXPECT_TRUE(peer.drain().empty());
    EXPECT_EQ(run.recorder->connects, 0);
    EXPECT_EQ(run.recorder->failures, 1);
}

// A stage stopped by its owner: nothing is sent or read and neither list fires, even at what
// would have been its deadline.
TEST(HVHyperP2P, NothingAfterStop)
{
    halvane::test::FakeClock clock;
    HubP2PTestPeer peer;
    YSmartPtr<YSocketPosix> socket = hubP2PTestSocket();
    HubP2PRun run;
    HVHyperP2P* stage = run.make(socket, nullptr);
    stage->startConnectAttempts(hubP2PTestList({peer.endpoint()}));
    stage->stop();
    peer.drain();
    peer.send("B", nullptr, true, socket->localEndpoint());
    clock.advanceSeconds(6.0);
    halvane::test::pumpPending(run.loop);
    EXPECT_FALSE(halvane::test::pumpUntil([&] { return stage->ackedEndpoint() != nullptr; }, 0.2, run.loop));
    EXPECT_TRUE(peer.drain().empty());
    EXPECT_EQ(run.recorder->connects + run.recorder->failures, 0);
    EXPECT_EQ(run.loop->timerCount(), 0);
}

// Two stages, each behind a translating router of its own (masquerade keeps ports), aim at the
// other's public endpoint; both hear the other's acknowledgement, so the path works both ways.
TEST(HVHyperP2P, ConnectsThroughTwoTranslations)
{
    HALVANE_RUN_IN_NAMESPACES();
    halvane::test::PeerNamespace routerA, routerB, sideB;
    ASSERT_TRUE(routerA.entered() && routerB.entered() && sideB.entered());
    const hub::HubShell here = hub::hubHostShell(), shellA = hub::hubShell(routerA), shellB = hub::hubShell(routerB);
    ASSERT_TRUE(hub::hubLink(here, "lan0", "10.1.0.2", routerA.tid(), shellA, "lan1", "10.1.0.1"));
    ASSERT_TRUE(hub::hubLink(shellA, "wanA", "10.50.0.1", routerB.tid(), shellB, "wanB", "10.50.0.2"));
    ASSERT_TRUE(hub::hubLink(shellB, "lan0", "10.2.0.1", sideB.tid(), hub::hubShell(sideB), "lan1", "10.2.0.2"));
    ASSERT_TRUE(here("ip route add default via 10.1.0.1"));
    ASSERT_TRUE(sideB.sh("ip route add default via 10.2.0.1"));
    ASSERT_TRUE(hub::hubRouter(shellA, "wanA", "masquerade"));
    ASSERT_TRUE(hub::hubRouter(shellB, "wanB", "masquerade"));

    YSmartPtr<YSocketPosix> socketA = hubP2PTestSocket("0.0.0.0"), socketB;
    sideB.run([&] { socketB = hubP2PTestSocket("0.0.0.0"); });
    ASSERT_TRUE(socketA && socketB);
    const int32_t portA = socketA->localEndpoint()->port(), portB = socketB->localEndpoint()->port();
    YSmartPtr<YSocketEndpoint> publicA = YSocketEndpoint::endpointWithString(YStr("10.50.0.1"), portA);
    YSmartPtr<YSocketEndpoint> publicB = YSocketEndpoint::endpointWithString(YStr("10.50.0.2"), portB);

    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<hub::P2PRecorder> recorderA = YMake<hub::P2PRecorder>(), recorderB = YMake<hub::P2PRecorder>();
    YSmartPtr<HVHyperP2P> a = YMake<HVHyperP2P>(loop, YStr("tok"), socketA, YStr("A"), YStr("B"));
    YSmartPtr<HVHyperP2P> b = YMake<HVHyperP2P>(loop, YStr("tok"), socketB, YStr("B"), YStr("A"));
    recorderA->attach(a);
    recorderB->attach(b);
    a->startPartyWait();
    b->startPartyWait();
    a->startConnectAttempts(hubP2PTestList({publicB}));
    b->startConnectAttempts(hubP2PTestList({publicA}));
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return recorderA->connects > 0 && recorderB->connects > 0; },
                                         hub::kHubBound, loop));
    EXPECT_TRUE(a->ackedEndpoint()->isEqual(publicB));
    EXPECT_TRUE(b->ackedEndpoint()->isEqual(publicA));
    EXPECT_EQ(recorderA->failures + recorderB->failures, 0);
    a->stop();
    b->stop();
}
