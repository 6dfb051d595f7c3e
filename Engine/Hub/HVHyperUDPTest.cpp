#include "Engine/Hub/HVHyperUDP.h"
#include "Engine/Hub/HubTestSupport.h"

#include "RizuDuvadudova/YPropertyList.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/NetworkNamespace.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <gtest/gtest.h>

namespace {

namespace hub = halvane::test::hub;
using halvane::test::TestDaemon;

// An address no interface of the machine has: replies naming it never look untranslated.
constexpr const char* kHubProbeTestPublic = "198.51.100.7";
// A step of the test clock just past the repeat interval: a timer fires once the clock has
// passed its time.
constexpr uint64_t kHubProbeTestTick = 100001;

// One prober on a run loop of the test's thread, with its recorder.
struct HubProbeRun {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<hub::ProbeRecorder> recorder = YMake<hub::ProbeRecorder>();
    YSmartPtr<HVHyperUDP> prober;

    HVHyperUDP* start(const YArray* targets, std::vector<uint16_t> ports = {}, const std::string& session = "sess-1",
                      double timeout = 15.0)
    {
        prober = YMake<HVHyperUDP>(YStr(session.c_str()), targets, std::move(ports), timeout);
        recorder->attach(prober);
        prober->start(loop);
        return prober;
    }
    bool pump(const std::function<bool()>& done) { return halvane::test::pumpUntil(done, hub::kHubBound, loop); }
    bool finish() { return pump([&] { return recorder->done(); }); }
    ~HubProbeRun()
    {
        if (prober) prober->stop();
    }
};

YSmartPtr<YArray> hubProbeTestTargets(const std::vector<int>& ports, const char* address = "127.0.0.1")
{
    YSmartPtr<YMutableArray> targets = YMutableArray::array();
    for (int port : ports) targets->addObject(YSocketEndpoint::endpointWithString(YStr(address), port));
    return targets;
}

// The probes a reflector logged, in order.
std::vector<std::string> hubProbeTestProbes(const TestDaemon& peer, int reflector)
{
    return hub::hubLinesWith(peer, "probes.log", {"\"reflector\":" + std::to_string(reflector) + ","});
}

std::string hubProbeTestCandidate(int port, const char* address = kHubProbeTestPublic)
{
    return std::string("udp://") + address + ":" + std::to_string(port);
}

struct HubProbeCase {
    const char* name;
    std::vector<std::string> modes;
    int32_t natCase;
    std::vector<std::string> candidates;
    // Reflectors that got a probe.
    int probed;
};

std::string hubProbeTestMode(int port, const char* address = kHubProbeTestPublic)
{
    return "port:" + std::to_string(port) + ":" + address;
}

} // namespace

class HVHyperUDPCases : public testing::TestWithParam<HubProbeCase> {};

// Reflectors answer with the ports of the table; the case and the candidates follow from the
// last two replies, probing stops at a case of 1 to 3 or at the last reflector, and candidates
// outside the port range are left out.
TEST_P(HVHyperUDPCases, ClassifiesTheTranslation)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    const HubProbeCase& c = GetParam();
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, c.modes), "");
    const std::vector<int> ports = hub::hubPorts(peer, "ports");
    ASSERT_EQ(ports.size(), c.modes.size());
    // The test clock holds the repeat timer still: each reflector gets one probe and the prober
    // waits for its answer, however long a loaded machine keeps it, instead of moving on to the
    // next reflector on time alone and meeting the late reply there.
    halvane::test::FakeClock clock;
    HubProbeRun run;
    run.start(hubProbeTestTargets(ports));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.recorder->finishes, 1);
    EXPECT_EQ(run.recorder->lastCase, c.natCase);
    EXPECT_EQ(run.recorder->candidates, c.candidates);
    for (int i = 0; i < static_cast<int>(ports.size()); ++i)
        EXPECT_EQ(!hubProbeTestProbes(peer, i).empty(), i < c.probed) << "reflector " << i;

    // The first probe: the session, the bound any-address and port, the try count and a time.
    const std::vector<std::string> first = hubProbeTestProbes(peer, 0);
    ASSERT_FALSE(first.empty());
    SCOPED_TRACE(first[0]);
    EXPECT_NE(first[0].find("\"session\":\"sess-1\""), std::string::npos);
    EXPECT_NE(first[0].find("\"src_ip\":\"0.0.0.0\""), std::string::npos);
    EXPECT_NE(first[0].find("\"try\":0"), std::string::npos);
    EXPECT_NE(first[0].find("\"ts\":"), std::string::npos);
    EXPECT_EQ(hub::hubNumber(first[0], "src_port"), run.prober->localEndpoint()->port());
    EXPECT_EQ(hub::hubNumber(first[0], "from_port"), run.prober->localEndpoint()->port());
    // Finished: no timer left, the socket kept.
    EXPECT_EQ(run.loop->timerCount(), 0);
    EXPECT_TRUE(run.prober->socket());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HVHyperUDPCases,
    testing::Values(
        HubProbeCase{"SamePort", {hubProbeTestMode(40000), hubProbeTestMode(40000)}, 1, {hubProbeTestCandidate(40000)}, 2},
        HubProbeCase{"Rising",
                     {hubProbeTestMode(40000), hubProbeTestMode(40002)},
                     2,
                     {hubProbeTestCandidate(40003), hubProbeTestCandidate(40004), hubProbeTestCandidate(40005)},
                     2},
        HubProbeCase{"Falling",
                     {hubProbeTestMode(40002), hubProbeTestMode(40000)},
                     3,
                     {hubProbeTestCandidate(39999), hubProbeTestCandidate(39998), hubProbeTestCandidate(39997)},
                     2},
        HubProbeCase{"RandomAtTheLast",
                     {hubProbeTestMode(40000), hubProbeTestMode(40004)},
                     4,
                     {hubProbeTestCandidate(40004), hubProbeTestCandidate(40000)},
                     2},
        // A random pair before the last reflector asks the next one; the last pair decides.
        HubProbeCase{"RandomAsksTheNext",
                     {hubProbeTestMode(40000), hubProbeTestMode(40004), hubProbeTestMode(40010)},
                     4,
                     {hubProbeTestCandidate(40010), hubProbeTestCandidate(40004)},
                     3},
        // A same-port pair ends probing before the last reflector.
        HubProbeCase{"RandomThenSameStops",
                     {hubProbeTestMode(40000), hubProbeTestMode(40004), hubProbeTestMode(40004), hubProbeTestMode(40004)},
                     1,
                     {hubProbeTestCandidate(40004)},
                     3},
        HubProbeCase{"RandomThenRising",
                     {hubProbeTestMode(40000), hubProbeTestMode(40004), hubProbeTestMode(40005)},
                     2,
                     {hubProbeTestCandidate(40006), hubProbeTestCandidate(40007), hubProbeTestCandidate(40008)},
                     3},
        HubProbeCase{"TwoAddresses",
                     {hubProbeTestMode(40000), hubProbeTestMode(40004), hubProbeTestMode(40005, "198.51.100.8")},
                     5,
                     {},
                     3},
        HubProbeCase{"RisingPastTheLastPort",
                     {hubProbeTestMode(65532), hubProbeTestMode(65534)},
                     2,
                     {hubProbeTestCandidate(65535)},
                     2},
        HubProbeCase{"FallingBelowTheFirstPort", {hubProbeTestMode(3), hubProbeTestMode(1)}, 3, {}, 2}),
    [](const testing::TestParamInfo<HubProbeCase>& info) { return std::string(info.param.name); });

// Replies of another session, from a socket that is no target, that are no property list, lack
// the port or name no address, are all passed over; the good reply after them counts.
TEST(HVHyperUDP, IgnoresForeignAndBrokenReplies)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    halvane::test::LogCapture log;
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, {std::string("foreign:40000:") + kHubProbeTestPublic,
                                          std::string("bad:40000:") + kHubProbeTestPublic}),
              "");
    HubProbeRun run;
    run.start(hubProbeTestTargets(hub::hubPorts(peer, "ports")));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.recorder->lastCase, 1);
    EXPECT_EQ(run.recorder->candidates, std::vector<std::string>{hubProbeTestCandidate(40000)});
    for (const char* line : {"got datagram with wrong session", "unknown target", "datagram read fail",
                             "reply without address or port"})
        EXPECT_TRUE(log.contains("HVHyperUDP", kYLogLevelDebug, line)) << line;
}

// A reflector that never answers gets ten probes, "try" 0 to 9, one a tick; then the next one is
// asked. With every reflector silent the time-out fails the probing (the test clock runs).
TEST(HVHyperUDP, SilentReflectorsGetTenProbesEachThenTheTimeOutFails)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, {"silent", "silent"}), "");
    halvane::test::FakeClock clock;
    HubProbeRun run;
    run.start(hubProbeTestTargets(hub::hubPorts(peer, "ports")), {}, "sess-1", 5.0);
    ASSERT_TRUE(run.pump([&] { return run.prober->localEndpoint() != nullptr; }));
    auto logged = [&](size_t count) {
        return peer.waitForContent("probes.log", [&](const std::string&) {
            return hub::hubLines(peer, "probes.log").size() >= count;
        });
    };
    for (int tick = 1; tick < 10; ++tick) {
        clock.advanceMicroseconds(kHubProbeTestTick);
        halvane::test::pumpPending(run.loop);
    }
    ASSERT_TRUE(logged(10));
    std::vector<std::string> first = hubProbeTestProbes(peer, 0);
    ASSERT_EQ(first.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(hub::hubNumber(first[i], "try"), i);
    EXPECT_TRUE(hubProbeTestProbes(peer, 1).empty());

    clock.advanceMicroseconds(kHubProbeTestTick);
    halvane::test::pumpPending(run.loop);
    ASSERT_TRUE(logged(11));
    EXPECT_EQ(hubProbeTestProbes(peer, 0).size(), 10u);
    ASSERT_EQ(hubProbeTestProbes(peer, 1).size(), 1u);
    EXPECT_EQ(hub::hubNumber(hubProbeTestProbes(peer, 1)[0], "try"), 0);

    // The second one runs out too; nothing more is sent until the time-out.
    for (int tick = 0; tick < 15; ++tick) {
        clock.advanceMicroseconds(kHubProbeTestTick);
        halvane::test::pumpPending(run.loop);
    }
    ASSERT_TRUE(logged(20));
    EXPECT_EQ(run.recorder->failures, 0);
    clock.advanceSeconds(5.0);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.recorder->failures, 1);
    EXPECT_EQ(run.recorder->finishes, 0);
    EXPECT_EQ(run.loop->timerCount(), 0);
    EXPECT_EQ(hub::hubLines(peer, "probes.log").size(), 20u);
}

// A target whose name does not resolve is left out; with none resolving probing fails at once.
TEST(HVHyperUDP, TargetsThatDoNotResolveAreLeftOut)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    halvane::test::proxy::LookupTable table;
    halvane::test::LogCapture log;
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, {hubProbeTestMode(40000), hubProbeTestMode(40000)}), "");
    const std::vector<int> ports = hub::hubPorts(peer, "ports");
    YSmartPtr<YMutableArray> targets = YMutableArray::array();
    targets->addObject(YHostEndpoint::endpointWithHost(YStr("nowhere.test"), ports[0]));
    targets->addObjectsFromArray(hubProbeTestTargets(ports));
    HubProbeRun run;
    run.start(targets);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.recorder->lastCase, 1);
    EXPECT_EQ(run.prober->resolvedTargets()->count(), 2u);

    for (YSmartPtr<YArray> none : {YArray::arrayWithObject(YHostEndpoint::endpointWithHost(YStr("nowhere.test"), 1)),
                                   YArray::array()}) {
        HubProbeRun nothing;
        nothing.start(none);
        ASSERT_TRUE(nothing.finish());
        EXPECT_EQ(nothing.recorder->failures, 1);
        EXPECT_FALSE(nothing.prober->socket());
    }
    EXPECT_TRUE(log.contains("HVHyperUDP", kYLogLevelDebug, "no targets"));
}

// The port list: the first port that binds is taken; none binding, or none given, lets the
// system choose.
TEST(HVHyperUDP, PortListChoosesTheSocketsPort)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, {hubProbeTestMode(40000), hubProbeTestMode(40000)}), "");
    const std::vector<int> ports = hub::hubPorts(peer, "ports");
    const uint16_t taken = static_cast<uint16_t>(halvane::test::freeLoopbackPort());
    const uint16_t free = static_cast<uint16_t>(halvane::test::freeLoopbackPort());
    YSmartPtr<YSocketPosix> holder =
        YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithAddress(YSocketAddress::anyIPv4(), taken));
    ASSERT_TRUE(holder);
    struct Case {
        std::vector<uint16_t> ports;
        int bound;
        std::vector<std::string> lines, absent;
    } cases[] = {
        {{taken, free}, free, {"selected UDP port " + std::to_string(free)}, {"system"}},
        {{taken},
         -1,
         {"failed to obtain UDP in specified port range, using system allocated",
          "we don't have UDP port range, using any system allowed"},
         {"selected UDP port"}},
        {{}, -1, {"we don't have UDP port range, using any system allowed"}, {"failed to obtain", "selected UDP port"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        halvane::test::LogCapture log;
        HubProbeRun run;
        run.start(hubProbeTestTargets(ports), c.ports);
        ASSERT_TRUE(run.finish());
        EXPECT_EQ(run.recorder->lastCase, 1);
        const int32_t port = run.prober->localEndpoint()->port();
        if (c.bound > 0) EXPECT_EQ(port, c.bound);
        else EXPECT_NE(port, taken);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains("HVHyperUDP", kYLogLevelDebug, line)) << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(log.contains("HVHyperUDP", kYLogLevelDebug, line)) << line;
    }
}

TEST(HVHyperUDP, CandidateTexts)
{
    YSmartPtr<YSocketAddress> v4 = YSocketAddress::addressWithString(YStr("10.0.0.1"));
    EXPECT_EQ(YDescriptionText(HVHyperUDP::udpURLString(v4, 7)), "udp://10.0.0.1:7");
    EXPECT_EQ(YDescriptionText(HVHyperUDP::tcpURLString(v4, 8)), "tcp://10.0.0.1:8");
}

// A probe above 1,400 bytes once coded is logged and sent all the same.
TEST(HVHyperUDP, TooBigProbeIsSentAllTheSame)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    halvane::test::LogCapture log;
    TestDaemon peer("udp-reflector");
    ASSERT_EQ(hub::startReflectors(peer, {hubProbeTestMode(40000), hubProbeTestMode(40000)}), "");
    HubProbeRun run;
    run.start(hubProbeTestTargets(hub::hubPorts(peer, "ports")), {}, std::string(1500, 's'));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(run.recorder->lastCase, 1);
    EXPECT_TRUE(log.contains("HVHyperUDP", kYLogLevelDebug, "datagram too big"));
    const std::vector<std::string> probes = hubProbeTestProbes(peer, 0);
    ASSERT_FALSE(probes.empty());
    EXPECT_GT(hub::hubNumber(probes[0], "size"), 1400);
}

namespace {

// The translations the namespace test puts in front of the prober.
struct HubProbeNATCase {
    const char* name;
    // The router's rule ("" routes without translation).
    const char* rule;
    int32_t natCase;
};

} // namespace

class HVHyperUDPBehindNAT : public testing::TestWithParam<HubProbeNATCase> {};

// The prober in this namespace (10.99.0.2) reaches two echoing reflectors (10.88.0.2) through a
// router namespace: without translation the first reply shows the socket itself (case 0); a
// masquerade that keeps ports gives case 1; one that picks every port at random case 4.
TEST_P(HVHyperUDPBehindNAT, ClassifiesARealTranslation)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_RUN_IN_NAMESPACES();
    const HubProbeNATCase& c = GetParam();
    halvane::test::PeerNamespace router, internet;
    ASSERT_TRUE(router.entered() && internet.entered());
    const hub::HubShell here = hub::hubHostShell(), routerShell = hub::hubShell(router);
    ASSERT_TRUE(hub::hubLink(here, "lan0", "10.99.0.2", router.tid(), routerShell, "lan1", "10.99.0.1"));
    ASSERT_TRUE(hub::hubLink(routerShell, "wan0", "10.88.0.1", internet.tid(), hub::hubShell(internet), "wan1",
                             "10.88.0.2"));
    ASSERT_TRUE(here("ip route add default via 10.99.0.1"));
    ASSERT_TRUE(internet.sh("ip route add 10.99.0.0/24 via 10.88.0.1"));
    ASSERT_TRUE(hub::hubRouter(routerShell, "wan0", c.rule));
    TestDaemon peer("udp-reflector");
    std::string started = "not started";
    internet.run([&] { started = hub::startReflectors(peer, {"echo", "echo"}, "10.88.0.2"); });
    ASSERT_EQ(started, "");

    // The prober waits for each reflector's answer, as in the table above.
    halvane::test::FakeClock clock;
    HubProbeRun run;
    run.start(hubProbeTestTargets(hub::hubPorts(peer, "ports"), "10.88.0.2"));
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(run.recorder->finishes, 1);
    EXPECT_EQ(run.recorder->lastCase, c.natCase);
    const std::string local = std::to_string(run.prober->localEndpoint()->port());
    const std::vector<std::string> probes = hub::hubLines(peer, "probes.log");
    ASSERT_FALSE(probes.empty());
    if (c.natCase == 0) {
        // Answered at the first reply, with the socket's own address and port.
        EXPECT_EQ(run.recorder->candidates, std::vector<std::string>{"udp://10.99.0.2:" + local});
        EXPECT_TRUE(hubProbeTestProbes(peer, 1).empty());
    } else if (c.natCase == 1) {
        EXPECT_EQ(run.recorder->candidates, std::vector<std::string>{"udp://10.88.0.1:" + local});
    } else {
        ASSERT_EQ(run.recorder->candidates.size(), 2u);
        for (const std::string& candidate : run.recorder->candidates)
            EXPECT_EQ(candidate.rfind("udp://10.88.0.1:", 0), 0u) << candidate;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, HVHyperUDPBehindNAT,
                         testing::Values(HubProbeNATCase{"Routed", "", 0},
                                         HubProbeNATCase{"Masquerade", "masquerade", 1},
                                         HubProbeNATCase{"FullyRandom", "masquerade fully-random", 4}),
                         [](const testing::TestParamInfo<HubProbeNATCase>& info) {
                             return std::string(info.param.name);
                         });
