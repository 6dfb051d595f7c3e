#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Hub/HVHyperProto.h"
#include "Engine/Hub/HubTestSupport.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace hub = halvane::test::hub;
using halvane::test::TestDaemon;

// One hub transport on a run loop of the test's thread, with its recorder.
struct HubProtoRun {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<hub::ProtoRecorder> recorder = YMake<hub::ProtoRecorder>();
    YSmartPtr<HVHyperProto> proto;

    HVHyperProto* make(const YArray* tunnels, YProxySettings* proxy = nullptr)
    {
        YSmartPtr<YArray> addresses = YArray::arrayWithObject(YSocketAddress::addressWithString(YStr("10.9.8.7")));
        proto = YMake<HVHyperProto>(loop, tunnels,
                                    HVHyperConnection::clientInfoRecord(YStr("client-uid"), YStr("agent-uid"),
                                                                        YStr("one-time-token"), addresses, true),
                                    proxy);
        recorder->attach(proto);
        return proto;
    }
    bool pump(const std::function<bool()>& done) { return halvane::test::pumpUntil(done, hub::kHubBound, loop); }
    ~HubProtoRun()
    {
        if (proto) proto->cancel();
    }
};

std::string hubProtoTestEntry(const char* scheme, int port, const char* path = "")
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

std::string hubProtoTestField(const YDictionary* dictionary, const char* key)
{
    return dictionary ? hub::hubText(dictionary->objectForKey(YStr(key))) : "";
}

// The hub's first answer on every TCP listener: a response naming the listener.
std::string hubProtoTestReplyScript(int listeners)
{
    std::string script = "{";
    for (int i = 0; i < listeners; ++i) {
        script += std::string(i ? "," : "") + "\"tcp" + std::to_string(i) +
                  "\":[{\"send\":{\"type\":\"response\",\"message\":\"clientinfo\",\"from\":\"tcp" +
                  std::to_string(i) + "\"}}]";
    }
    return script + "}";
}

YSmartPtr<YIOPlistStream> hubProtoTestStreamFrom(const hub::ProtoRecorder& recorder, const std::string& listener)
{
    for (const hub::ProtoRecorder::Event& event : recorder.reads)
        if (hubProtoTestField(event.message->body(), "from") == listener) return event.stream;
    return nullptr;
}

} // namespace

// Both entries open at once; each stream is greeted with the record plus its own local end, both
// answers are reported, and choosing one closes the other.
TEST(HVHyperProto, OpensEveryTCPEntryAndKeepsTheOneSelected)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "2"}, hubProtoTestReplyScript(2)), "");
    const std::vector<int> ports = hub::hubPorts(peer, "tcp_ports");
    ASSERT_EQ(ports.size(), 2u);
    // Elements that are no dictionaries, lists without entries and entries that are no texts or
    // no URLs are passed over.
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    entries->addObject(YNumber::numberWithInt(5));
    for (const std::string& text : {hubProtoTestEntry("tcp", ports[0]), std::string("no url"),
                                    std::string("udpproxy://127.0.0.1:9"), hubProtoTestEntry("tcp", ports[1])})
        entries->addObject(YStr(text.c_str()));
    YSmartPtr<YMutableDictionary> tunnel = YMutableDictionary::dictionaryWithObjectForKey(entries, YStr("entries"));
    YSmartPtr<YArray> tunnels = YArray::arrayWithObjects(
        {YStr("no dictionary").get(), YMutableDictionary::dictionaryWithObjectForKey(YStr("x"), YStr("other")).get(),
         tunnel.get()});
    HubProtoRun run;
    ASSERT_EQ(run.make(tunnels)->connect(false), 0);
    ASSERT_TRUE(run.pump([&] { return run.recorder->reads.size() == 2; }));

    const std::vector<std::string> greetings = hub::hubLinesWith(peer, "messages.log", {"\"message\":\"clientinfo\""});
    ASSERT_EQ(greetings.size(), 2u);
    for (const std::string& line : greetings) {
        SCOPED_TRACE(line);
        EXPECT_NE(line.find("\"type\":\"request\""), std::string::npos);
        EXPECT_NE(line.find("\"internal_ip\":\"127.0.0.1\""), std::string::npos);
        EXPECT_NE(line.find("\"machineuid\":\"client-uid\""), std::string::npos);
        EXPECT_NE(line.find("\"targetmachineuid\":\"agent-uid\""), std::string::npos);
        EXPECT_NE(line.find("\"token\":\"one-time-token\""), std::string::npos);
        EXPECT_NE(line.find("\"internal_addresses\":[\"10.9.8.7\"]"), std::string::npos);
        EXPECT_NE(line.find("\"hyperversion\":\"1.1\""), std::string::npos);
        EXPECT_NE(line.find("\"udp_protocols\":[\"yudp\"]"), std::string::npos);
        // The hub saw the connection come from the port the greeting names.
        EXPECT_EQ(hub::hubNumber(line, "internal_port"), hub::hubNumber(line, "peer_port"));
    }
    EXPECT_EQ(hub::hubLines(peer, "messages.log").size(), 2u);

    YSmartPtr<YIOPlistStream> second = hubProtoTestStreamFrom(*run.recorder, "tcp1");
    ASSERT_TRUE(second);
    YSmartPtr<YDictionary> info = run.proto->selectMainStream(second);
    ASSERT_TRUE(info);
    EXPECT_EQ(hubProtoTestField(info, "url"), hubProtoTestEntry("tcp", ports[1]));
    EXPECT_EQ(info->count(), 1);
    EXPECT_EQ(run.proto->mainStream(), second);
    EXPECT_FALSE(run.proto->selectMainStream(hubProtoTestStreamFrom(*run.recorder, "tcp0")));
    EXPECT_EQ(run.proto->mainStream(), second);
    ASSERT_TRUE(peer.waitForText("closed.log", "tcp0 "));
    EXPECT_FALSE(peer.readFile("closed.log").find("tcp1 ") != std::string::npos);

    // Once selected, messages go on the main stream and their writes are reported.
    YSmartPtr<HVHyperMessage> candidates = HVHyperMessage::request(
        "candidates", YDictionary::dictionaryWithObjectForKey(YNumber::numberWithInt(1), YStr("nat")));
    run.proto->sendMessage(candidates, nullptr);
    ASSERT_TRUE(run.pump([&] { return !run.recorder->writes.empty(); }));
    EXPECT_EQ(run.recorder->writes[0].message, candidates);
    EXPECT_EQ(run.recorder->writes[0].stream, second);
    EXPECT_TRUE(peer.waitForContent("messages.log", [](const std::string& text) {
        return text.find("\"listener\":\"tcp1\",\"message\":{\"message\":\"candidates\",\"nat\":1,\"type\":\"request\"}") !=
               std::string::npos;
    }));
    EXPECT_TRUE(run.recorder->failures.empty());
}

namespace {

// Settings that give one proxy for "tcp" and none for anything else.
class HubProtoTestProxySettings : public YProxySettings {
public:
    explicit HubProtoTestProxySettings(YProxyInfo* proxy) : proxy_(proxy) {}
    YSmartPtr<YProxyInfo> proxyForScheme(const YString* scheme) const override
    {
        return scheme && scheme->isEqualToString(YStr("tcp")) ? proxy_ : nullptr;
    }
    bool isSystemSettings() const override { return false; }

private:
    YSmartPtr<YProxyInfo> proxy_;
};

} // namespace

class HVHyperProtoProxy : public testing::TestWithParam<const char*> {};

// The hub sees the proxy's connection, not the client's, and the info names the proxy.
TEST_P(HVHyperProtoProxy, TCPEntriesGoThroughTheProxyOfTheSettings)
{
    const std::string kind = GetParam();
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_REQUIRE_TOOL(kind == "socks" ? "danted" : "tinyproxy");
    TestDaemon proxyDaemon("hub-proxy");
    ASSERT_EQ(kind == "socks" ? halvane::test::proxy::startDante(proxyDaemon)
                              : halvane::test::proxy::startTinyproxy(proxyDaemon, false),
              "");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, hubProtoTestReplyScript(1)), "");
    const int hubPort = hub::hubPorts(peer, "tcp_ports").at(0);
    YSmartPtr<HubProtoTestProxySettings> settings = YMake<HubProtoTestProxySettings>(
        YProxyInfo::proxyInfo(YStr(kind.c_str()), YStr("127.0.0.1"), proxyDaemon.port(), nullptr, nullptr));
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({hubProtoTestEntry("tcp", hubPort)}), settings)->connect(true), 0);
    ASSERT_TRUE(run.pump([&] { return run.recorder->reads.size() == 1; }))
        << proxyDaemon.readFile("tinyproxy.log") << peer.readFile("messages.log") << peer.output();
    YSmartPtr<YDictionary> info = run.proto->selectMainStream(run.recorder->reads[0].stream);
    EXPECT_EQ(hubProtoTestField(info, "url"), hubProtoTestEntry("tcp", hubPort));
    EXPECT_EQ(hubProtoTestField(info, "proxy_url"), hubProtoTestEntry(kind.c_str(), proxyDaemon.port()));
    const std::vector<std::string> greetings = hub::hubLinesWith(peer, "messages.log", {"clientinfo"});
    ASSERT_EQ(greetings.size(), 1u);
    EXPECT_NE(hub::hubNumber(greetings[0], "internal_port"), hub::hubNumber(greetings[0], "peer_port"));
}

// "https" is the kind of an HTTP proxy that tunnels (CONNECT), as the settings give it for "tcp".
INSTANTIATE_TEST_SUITE_P(SocksAndHTTP, HVHyperProtoProxy, testing::Values("socks", "https"));

// WebSocket entries open only when allowed; "wss" is verified against the test CA.
TEST(HVHyperProto, WebSocketEntriesOpenOnlyWhenAllowed)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_REQUIRE_PKI();
    TestDaemon peer("fake-hub-ws");
    const std::string reply = "[{\"send\":{\"type\":\"response\",\"message\":\"clientinfo\"}}]";
    ASSERT_EQ(hub::startFakeHub(peer,
                                {"--tcp", "0", "--ws", "--wss", halvane::test::tls::pki("good.pem"),
                                 halvane::test::tls::pki("leaf.key")},
                                "{\"ws\":" + reply + ",\"wss\":" + reply + "}"),
              "");
    const std::string ws = hubProtoTestEntry("ws", hub::hubPorts(peer, "ws_port").at(0), "/hub");
    const std::string wss = hubProtoTestEntry("wss", hub::hubPorts(peer, "wss_port").at(0), "/hub");
    YSmartPtr<YArray> tunnels = hub::hubTunnels({ws, wss});
    {
        HubProtoRun refused;
        EXPECT_EQ(refused.make(tunnels)->connect(false), -1);
        EXPECT_EQ(refused.loop->timerCount(), 0);
    }
    {
        // The hub's certificate is checked: one from a CA this side does not trust loses the entry.
        HubProtoRun untrusted;
        ASSERT_EQ(untrusted.make(hub::hubTunnels({wss}))->connect(true), 0);
        ASSERT_TRUE(untrusted.pump([&] { return !untrusted.recorder->failures.empty(); }));
        EXPECT_EQ(untrusted.recorder->failures, std::vector<YResult>{kYResultGSNoTunnelsCanBeConnected});
        EXPECT_TRUE(untrusted.recorder->reads.empty());
    }
    halvane::test::tls::TrustTestCA trust;
    HubProtoRun run;
    ASSERT_EQ(run.make(tunnels)->connect(true), 0);
    ASSERT_TRUE(run.pump([&] { return run.recorder->reads.size() == 2; }));
    EXPECT_EQ(hub::hubLinesWith(peer, "messages.log", {"\"listener\":\"ws\"", "clientinfo", "one-time-token"}).size(), 1u);
    EXPECT_EQ(hub::hubLinesWith(peer, "messages.log", {"\"listener\":\"wss\"", "clientinfo", "one-time-token"}).size(), 1u);
    YSmartPtr<YDictionary> info = run.proto->selectMainStream(run.recorder->reads[1].stream);
    ASSERT_TRUE(info);
    const std::string url = hubProtoTestField(info, "url");
    EXPECT_TRUE(url == ws || url == wss) << url;
    EXPECT_TRUE(run.recorder->failures.empty());
}

TEST(HVHyperProto, OnlyUDPEntriesOpenNothing)
{
    HubProtoRun run;
    HVHyperProto* proto = run.make(hub::hubTunnels(
        {"udp://10.0.0.1:3478", "udpproxy://10.0.0.3:1", "udp://reflector.invalid:3479", "udp://10.0.0.2:3479"}));
    EXPECT_EQ(proto->connect(true), -1);
    EXPECT_EQ(run.loop->timerCount(), 0);
    YSmartPtr<YMutableArray> reflectors = proto->udpEndpoints();
    ASSERT_EQ(reflectors->count(), 2u);
    EXPECT_EQ(YDescriptionText(reflectors->objectAtIndex(0)), "10.0.0.1:3478");
    EXPECT_EQ(YDescriptionText(reflectors->objectAtIndex(1)), "10.0.0.2:3479");
}

namespace {

// Inside the test's own namespace: loopback up, and every connection attempt to the port stays
// unanswered (its first packet is dropped on the way out).
bool hubProtoTestBlackHole(int port)
{
    return halvane::test::sh("ip link set lo up && nft add table ip hvhole && "
                             "nft add chain ip hvhole out '{ type filter hook output priority 0; }' && "
                             "nft add rule ip hvhole out tcp dport " +
                             std::to_string(port) + " drop");
}

} // namespace

// An entry still connecting after 30 s of the test clock fails the transport with -2.
TEST(HVHyperProto, NothingOpenedWithinThirtySecondsFails)
{
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(hubProtoTestBlackHole(4000));
    halvane::test::FakeClock clock;
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({"tcp://127.0.0.1:4000"}))->connect(false), 0);
    clock.advanceSeconds(29.9);
    halvane::test::pumpPending(run.loop);
    EXPECT_TRUE(run.recorder->failures.empty());
    clock.advanceSeconds(0.2);
    ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
    EXPECT_EQ(run.recorder->failures, std::vector<YResult>{kYResultTimeout});
    run.proto->cancel();
}

// Entries that cannot be opened fail the transport once, when the last of them is gone.
TEST(HVHyperProto, LosingTheLastEntryFails)
{
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({hubProtoTestEntry("tcp", halvane::test::freeLoopbackPort()),
                                        hubProtoTestEntry("tcp", halvane::test::freeLoopbackPort())}))
                  ->connect(false),
              0);
    ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
    halvane::test::pumpPending(run.loop);
    EXPECT_EQ(run.recorder->failures, std::vector<YResult>{kYResultGSNoTunnelsCanBeConnected});
}

// A candidate that the hub drops before selection leaves with its info: the one selected later
// still answers its own.
TEST(HVHyperProto, ACandidateLostBeforeSelectionIsDroppedWithItsInfo)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    halvane::test::LogCapture log;
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "2"},
                                "{\"tcp0\":[{\"close\":true}],\"tcp1\":[{\"send\":{\"type\":\"response\","
                                "\"message\":\"clientinfo\",\"from\":\"tcp1\"}}]}"),
              "");
    const std::vector<int> ports = hub::hubPorts(peer, "tcp_ports");
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({hubProtoTestEntry("tcp", ports[0]), hubProtoTestEntry("tcp", ports[1])}))
                  ->connect(false),
              0);
    ASSERT_TRUE(run.pump([&] {
        return run.recorder->reads.size() == 1 && log.contains("HVHyperProto", kYLogLevelDebug, "fail result to read msg");
    }));
    YSmartPtr<YDictionary> info = run.proto->selectMainStream(run.recorder->reads[0].stream);
    EXPECT_EQ(hubProtoTestField(info, "url"), hubProtoTestEntry("tcp", ports[1]));
    EXPECT_TRUE(run.recorder->failures.empty());
}

namespace {
struct HubProtoBadCase {
    const char* name;
    const char* actions;
    bool selectFirst;
    YResult failure;
};
} // namespace

class HVHyperProtoBadMessages : public testing::TestWithParam<HubProtoBadCase> {};

// What the hub sends after its first answer; before selection a broken read only drops the
// candidate (the only one here, so every entry is lost), after it the transport fails.
TEST_P(HVHyperProtoBadMessages, FailWithAClearResult)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    const HubProtoBadCase& c = GetParam();
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"},
                                std::string("{\"tcp0\":[{\"bytewise\":{\"type\":\"response\",\"message\":\"clientinfo\","
                                            "\"padding\":\"0123456789\"}},") +
                                    c.actions + "]}"),
              "");
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({hubProtoTestEntry("tcp", hub::hubPorts(peer, "tcp_ports").at(0))}))
                  ->connect(false),
              0);
    run.recorder->onRead = [&](HVHyperMessage*, YIOPlistStream* stream) {
        if (c.selectFirst) run.proto->selectMainStream(stream);
        run.proto->readMessage(stream);
    };
    ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
    halvane::test::pumpPending(run.loop);
    // The message sent one byte at a time came whole.
    ASSERT_EQ(run.recorder->reads.size(), 1u);
    EXPECT_EQ(hubProtoTestField(run.recorder->reads[0].message->body(), "padding"), "0123456789");
    EXPECT_EQ(run.recorder->failures, std::vector<YResult>{c.failure});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HVHyperProtoBadMessages,
    testing::Values(HubProtoBadCase{"HugeLengthBefore", "{\"length\":4294967295}", false, kYResultGSNoTunnelsCanBeConnected},
                    HubProtoBadCase{"HugeLengthAfter", "{\"length\":4294967295}", true, kYResultFail},
                    HubProtoBadCase{"NoPlistAfter", "{\"garbage\":40}", true, kYResultFail},
                    HubProtoBadCase{"ArrayBefore", "{\"array\":[1,2]}", false, kYResultFail},
                    HubProtoBadCase{"ArrayAfter", "{\"array\":[1,2]}", true, kYResultFail},
                    HubProtoBadCase{"NoTypeAfter", "{\"send\":{\"message\":\"x\"}}", true, kYResultFail},
                    HubProtoBadCase{"ClosedAfter", "{\"close\":true}", true, kYResultEOF}),
    [](const testing::TestParamInfo<HubProtoBadCase>& info) { return std::string(info.param.name); });

// After cancel neither the closed streams nor an entry still connecting report anything.
TEST(HVHyperProto, NothingIsReportedAfterCancel)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_RUN_IN_NAMESPACES();
    ASSERT_TRUE(hubProtoTestBlackHole(4000));
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}, hubProtoTestReplyScript(1)), "");
    HubProtoRun run;
    ASSERT_EQ(run.make(hub::hubTunnels({hubProtoTestEntry("tcp", hub::hubPorts(peer, "tcp_ports").at(0)),
                                        "tcp://127.0.0.1:4000"}))
                  ->connect(false),
              0);
    ASSERT_TRUE(run.pump([&] { return run.recorder->reads.size() == 1; }));
    run.proto->readMessage(run.recorder->reads[0].stream);
    run.proto->cancel();
    EXPECT_EQ(run.loop->timerCount(), 0);
    ASSERT_TRUE(peer.waitForText("closed.log", "tcp0 "));
    peer.kill();
    halvane::test::pumpPending(run.loop);
    EXPECT_EQ(run.recorder->reads.size(), 1u);
    EXPECT_TRUE(run.recorder->failures.empty());
}

// A message cut short at any byte, the connection closed after it, ends the main stream with the
// end of the stream and never delivers a message; once every byte comes it is delivered.
TEST(HVHyperProto, AMessageCutAtAnyByteEndsTheMainStream)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    TestDaemon peer("fake-hub");
    ASSERT_EQ(hub::startFakeHub(peer, {"--tcp", "1"}), "");
    const std::string entry = hubProtoTestEntry("tcp", hub::hubPorts(peer, "tcp_ports").at(0));
    bool whole = false;
    for (int at = 0; at < 200 && !whole; ++at) {
        SCOPED_TRACE(at);
        peer.writeFile("script.json",
                       "{\"tcp0\":[{\"send\":{\"type\":\"response\",\"message\":\"clientinfo\"}},{\"cut\":{\"at\":" +
                           std::to_string(at) +
                           ",\"send\":{\"type\":\"request\",\"message\":\"candidates\",\"nat\":1,"
                           "\"candidates\":[\"udp://10.0.0.1:4000\"]}}}]}");
        HubProtoRun run;
        ASSERT_EQ(run.make(hub::hubTunnels({entry}))->connect(false), 0);
        run.recorder->onRead = [&](HVHyperMessage*, YIOPlistStream* stream) {
            run.proto->selectMainStream(stream);
            run.proto->readMessage(stream);
        };
        ASSERT_TRUE(run.pump([&] { return !run.recorder->failures.empty(); }));
        halvane::test::pumpPending(run.loop);
        EXPECT_EQ(run.recorder->failures, std::vector<YResult>{kYResultEOF});
        ASSERT_GE(run.recorder->reads.size(), 1u);
        ASSERT_LE(run.recorder->reads.size(), 2u);
        whole = run.recorder->reads.size() == 2;
        if (whole) EXPECT_TRUE(run.recorder->reads[1].message->hasName("candidates"));
    }
    EXPECT_TRUE(whole);
}
