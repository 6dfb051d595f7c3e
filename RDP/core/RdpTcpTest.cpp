// The TCP layer against real peers: xrdp directly, through dante (SOCKS 5) and tinyproxy (HTTP
// CONNECT) when the proxy settings name them for "rdp", and through the session's connector; the
// socket options as getsockopt reads them; a socket stand-in that refuses options; the client
// address for IPv4, IPv6 and streams without a socket; the cloud road against stand-ins of the
// connector's cloud connect and the HVP client; and an X.224 connection request sent through the
// transport to xrdp and to the Python peer of Tests/RDPPeer, whose confirm reaches the callback.

#include "RDP/core/RdpTcp.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/Tpkt.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace halvane::test;
namespace sockets = halvane::test::sockets;

constexpr double kTimeout = 10.0;

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

YSmartPtr<YHostEndpoint> loopback(int port, const char* host = "127.0.0.1")
{
    return YHostEndpoint::endpointWithHost(str(host).get(), port);
}

// Asks the kernel directly, not through YSocket. If the call fails, the -1 stays in place and
// fails the caller's comparison as well.
int option(int descriptor, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    EXPECT_EQ(getsockopt(descriptor, level, name, &value, &length), 0);
    return value;
}

// The descriptor is borrowed: the local socket reference ends on return, so use the number only
// while the stream is alive. It is -1 for a stream without a socket.
int descriptorOf(YInputStream* input)
{
    MStreamSocketInfo* info = YCastPtr<MStreamSocketInfo>(input);
    YSmartPtr<YSocket> socket = info ? info->socket() : nullptr;
    return socket ? socket->descriptor() : -1;
}

// The values are written out instead of taken from the kRdpTcp constants, so a changed constant
// fails here. The ASSERT leaves only this helper; the calling test goes on.
void expectTuned(YInputStream* input)
{
    const int fd = descriptorOf(input);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 5);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
    // A lower bound, because Linux reports twice the requested size: asking for 32768 normally
    // reads back as 65536.
    EXPECT_GE(option(fd, SOL_SOCKET, SO_RCVBUF), 32768);
}

// Gathers the PDUs a transport delivers. The bytes are copied into strings, so they can be
// examined after the transport and its streams are gone.
struct Delivered {
    std::vector<std::string> pdus;
    // Static to fit the transport's callback pointer; the Delivered object arrives through
    // `extra`.
    static int32_t collect(rdpTransport*, wStream* pdu, void* extra)
    {
        static_cast<Delivered*>(extra)->pdus.emplace_back(reinterpret_cast<char*>(pdu->data), ws_length(pdu));
        return 0;
    }
};

// Sends an X.224 connection request with a negotiation request for standard security through a
// transport over the streams, and pumps until the confirm is delivered; the confirm's bytes.
std::string exchangeConnectionRequest(YInputStream* input, YOutputStream* output)
{
    rdpTransport* transport = rdp_transport_create(nullptr);
    transport->input = input;
    transport->output = output;
    Delivered delivered;
    transport->receiveCallback = &Delivered::collect;
    // Points at a local, so the transport must be destroyed before this function returns; every
    // path out of the loop reaches that call.
    transport->receiveExtra = &delivered;
    // With blocking off, the waiting is done by waitForBytes() in the loop below, which has a time
    // limit.
    rdp_transport_set_blocking(transport, false);

    wStream* s = transport_get_send_stream(transport, 64);
    // 19 is the whole packet: 4 bytes of TPKT header, 7 of connection request and 8 of negotiation
    // request.
    tpkt_put_header(s, 19);
    // The length indicator leaves out the TPKT header and its own byte: 19 - 4 - 1 = 14.
    tpdu_put_connection_request(s, 14);
    // RDP negotiation request: type 1, flags 0, length 8, requested protocols 0.
    ws_put_u8(s, 1);
    ws_put_u8(s, 0);
    ws_put_u16(s, 8);
    ws_put_u32(s, 0);
    EXPECT_EQ(rdp_transport_send(transport, s), 19);
    // A confirm may arrive in pieces, so one round need not complete a PDU. The loop ends at the
    // first delivery, on a failed wait or transport error, or after 1000 rounds. Without a
    // delivery the result is an empty string, which expectConfirm() rejects by its size.
    for (int round = 0; round < 1000 && delivered.pdus.empty(); ++round) {
        if (input->waitForBytes(kTimeout) != 0) break;
        if (transport_check_fds(&transport, nullptr) < 0) break;
    }
    rdp_transport_destroy(transport);
    return delivered.pdus.empty() ? std::string() : delivered.pdus[0];
}

void expectConfirm(const std::string& pdu)
{
    // The least a confirm can be: 4 bytes of TPKT header and 7 of X.224. The 8 bytes of
    // negotiation response are checked for separately below.
    ASSERT_GE(pdu.size(), 11u);
    // Copied because the string is const, while the stream is set up over a mutable buffer.
    // `bytes` is declared before `s`, so it outlives it.
    std::vector<uint8_t> bytes(pdu.begin(), pdu.end());
    wStream s;
    s.initWithBuffer(bytes.data(), bytes.size(), false);
    // The length in the header must match the delivered size, so the callback got exactly one
    // whole PDU. This read also moves the stream on to the X.224 part, so it has to come before
    // the confirm is parsed.
    EXPECT_EQ(tpkt_header_length(&s), bytes.size());
    uint8_t li = 0;
    EXPECT_TRUE(tpdu_get_connection_confirm(&s, &li));
    // The negotiation response (type 2) selects standard security.
    ASSERT_TRUE(ws_has(&s, 8));
    EXPECT_EQ(ws_get_u8(&s), 2);
}

// Answers one proxy for "rdp" and none for any other scheme.
class RdpOnlyProxy : public YProxySettings {
public:
    explicit RdpOnlyProxy(YProxyInfo* proxy) : proxy_(proxy) {}
    YSmartPtr<YProxyInfo> proxyForScheme(const YString* scheme) const override
    {
        // A null scheme gets no proxy either. Code that asked for another scheme would connect
        // directly, and the proxy checks below would fail.
        return scheme && scheme->isEqualToString(str("rdp").get()) ? proxy_ : nullptr;
    }
    bool isSystemSettings() const override { return false; }

private:
    YSmartPtr<YProxyInfo> proxy_;
};

// The current proxy settings are shared by the whole process. Clearing them in a destructor also
// covers a failed ASSERT, which returns from the test early, so later tests do not inherit a
// proxy.
struct ProxyReset {
    ~ProxyReset() { YProxySettings::setCurrentSettings(nullptr); }
};

// Replaces the settings for the whole process, so a test that calls this needs a ProxyReset in
// scope first.
void useProxy(const char* type, int port)
{
    YSmartPtr<YProxyInfo> proxy = YProxyInfo::proxyInfo(str(type), str("127.0.0.1"), port, nullptr, nullptr);
    YProxySettings::setCurrentSettings(YMake<RdpOnlyProxy>(proxy.get()).get());
}

// gtest builds a new fixture for each test, so each one has its own xrdp. A fatal failure in
// SetUp() keeps the test body from running.
class RdpTcpXrdp : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        // An empty string means started; anything else is printed by the failed assertion.
        ASSERT_EQ(xrdp.start(), "");
    }
    XrdpServer xrdp;
};

TEST_F(RdpTcpXrdp, DirectConnectTunesTheSocketAndGetsTheConfirm)
{
    LogCapture logs;
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    ASSERT_EQ(rdp_tcp_open_direct(tcp.get(), loopback(xrdp.port()).get(), kTimeout), 0);
    EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, "connect OK"));
    expectTuned(tcp->input.get());

    rdpClientSettings* settings = rdp_settings_new(nullptr);
    rdp_tcp_fill_client_address(tcp.get(), settings);
    EXPECT_STREQ(settings->clientAddressText, "127.0.0.1");
    EXPECT_FALSE(settings->clientAddressIsV6);
    EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, "client addr 127.0.0.1"));
    rdp_settings_free(settings);

    // Comes last because it uses the connection up: the request is sent and the reply consumed.
    expectConfirm(exchangeConnectionRequest(tcp->input.get(), tcp->output.get()));
}

TEST_F(RdpTcpXrdp, ThroughDanteAndTinyproxyForRdp)
{
    HALVANE_REQUIRE_TOOL("danted");
    HALVANE_REQUIRE_TOOL("tinyproxy");
    // Declared before the first useProxy(), so every way out of the test clears the proxy.
    ProxyReset reset;
    TestDaemon dante("danted");
    ASSERT_EQ(proxy::startDante(dante), "");
    TestDaemon tinyproxy("tinyproxy");
    ASSERT_EQ(proxy::startTinyproxy(tinyproxy, false), "");
    const struct {
        const char* type;
        int port;
    } proxies[] = {{"socks5", dante.port()}, {"https", tinyproxy.port()}};
    for (const auto& entry : proxies) {
        SCOPED_TRACE(entry.type);
        useProxy(entry.type, entry.port);
        // A new capture for each round; otherwise the proxy line logged in the SOCKS round would
        // also satisfy the check in the HTTP one.
        LogCapture logs;
        YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
        ASSERT_EQ(rdp_tcp_open_direct(tcp.get(), loopback(xrdp.port()).get(), kTimeout), 0);
        EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, "Connecting RDP through proxy"));
        // The tuned socket is the one to the proxy, since that is where the TCP connection ends.
        expectTuned(tcp->input.get());
        expectConfirm(exchangeConnectionRequest(tcp->input.get(), tcp->output.get()));
    }
    // The client's log only shows that a proxy was chosen. The proxy's own log shows that the
    // connection went through it and to the right port.
    EXPECT_TRUE(tinyproxy.waitForText("tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(xrdp.port())));
}

// The entry does not ask for the cloud, so this takes the connector's plain connect() and then
// tunes the socket found behind its input stream.
TEST_F(RdpTcpXrdp, ThroughTheSessionsConnector)
{
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
        str("connectionTypeRDP").get(), str("entry").get(), str("127.0.0.1").get());
    ASSERT_TRUE(entry);
    entry->setPort(xrdp.port());
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(entry.get(), nullptr, nullptr, 0);
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    ASSERT_GE(rdp_tcp_open_via_connector(tcp.get(), connector.get()), 0);
    expectTuned(tcp->input.get());
    expectConfirm(exchangeConnectionRequest(tcp->input.get(), tcp->output.get()));
}

TEST(RdpTcp, FailuresAreTheFailingServicesCodes)
{
    LogCapture logs;
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    // Nothing listens on a port just found free, so the connect is refused at once instead of
    // running into the timeout.
    const YResult refused = rdp_tcp_open_direct(tcp.get(), loopback(freeLoopbackPort()).get(), kTimeout);
    EXPECT_LT(refused, 0);
    // The specific code has to come through, not a general -1.
    EXPECT_NE(refused, -1);
    EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, "failed to connect"));
    // The streams are stored only after connect and tuning succeed, so a failure leaves a new
    // rdpTcp empty.
    EXPECT_FALSE(tcp->input);

    HALVANE_REQUIRE_TOOL("tinyproxy");
    ProxyReset reset;
    TestDaemon tinyproxy("tinyproxy-auth");
    // `true` makes this proxy ask for credentials; the earlier test passes false. The target port
    // has no listener, so the expected code can come only from the proxy's answer.
    ASSERT_EQ(proxy::startTinyproxy(tinyproxy, true), "");
    useProxy("https", tinyproxy.port());
    // The proxy wants credentials and answers 407.
    EXPECT_EQ(rdp_tcp_open_direct(tcp.get(), loopback(freeLoopbackPort()).get(), kTimeout), -700);
    EXPECT_FALSE(tcp->input);
}

// A TCP socket whose chosen options are refused.
class RefusingSocket : public YSocketPosix {
public:
    // A real TCP socket: options that are not refused reach the kernel and can be read back with
    // getsockopt.
    RefusingSocket() : YSocketPosix(AF_INET, SOCK_STREAM, IPPROTO_TCP) {}
    YResult setNoDelay() override { return refuseNoDelay ? -1 : YSocketPosix::setNoDelay(); }
    YResult setReceiveBufferSize(int32_t size) override
    {
        return refuseBuffer ? -1 : YSocketPosix::setReceiveBufferSize(size);
    }
    YResult setKeepAlive(int32_t value) override
    {
        return refuseKeepAlive ? -1 : YSocketPosix::setKeepAlive(value);
    }
    YResult setKeepAliveIdle(int32_t value) override
    {
        return refuseKeepAlive ? -1 : YSocketPosix::setKeepAliveIdle(value);
    }
    YResult setKeepAliveInterval(int32_t value) override
    {
        return refuseKeepAlive ? -1 : YSocketPosix::setKeepAliveInterval(value);
    }
    bool refuseNoDelay = false;
    bool refuseBuffer = false;
    // Covers the switch, the idle time and the interval, but not the probe count, which keeps its
    // real setter. That lets a test see that tuning goes on after the refusals.
    bool refuseKeepAlive = false;
};

TEST(RdpTcp, TuningWithRefusedOptions)
{
    {
        LogCapture logs;
        YSmartPtr<RefusingSocket> socket = YMake<RefusingSocket>();
        socket->refuseKeepAlive = true;
        // Three refusals still give 0, because the result is that of the count, which was
        // accepted.
        EXPECT_EQ(rdp_tcp_tune_socket(socket.get()), 0);
        for (const char* text : {"failed to set keep alive", "failed to set keep alive idle",
                                 "failed to set keep alive interval"})
            EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, text)) << text;
        EXPECT_FALSE(logs.contains("rdpTcp", kYLogLevelDebug, "failed to set keep alive count"));
        EXPECT_EQ(option(socket->descriptor(), IPPROTO_TCP, TCP_KEEPCNT), 3);
    }
    {
        LogCapture logs;
        YSmartPtr<RefusingSocket> socket = YMake<RefusingSocket>();
        socket->refuseNoDelay = true;
        EXPECT_LT(rdp_tcp_tune_socket(socket.get()), 0);
        // No-delay comes first and fails at once without logging, so the log stays empty and
        // keep-alive keeps its default of off.
        EXPECT_TRUE(logs.records().empty());
        EXPECT_EQ(option(socket->descriptor(), SOL_SOCKET, SO_KEEPALIVE), 0);
    }
    {
        LogCapture logs;
        YSmartPtr<RefusingSocket> socket = YMake<RefusingSocket>();
        socket->refuseBuffer = true;
        // The buffer must start out small, or the refusing setter is never called: 4096 reads back
        // as 8192 on Linux, below the 32768 limit.
        int small = 4096;
        ASSERT_EQ(setsockopt(socket->descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        EXPECT_LT(rdp_tcp_tune_socket(socket.get()), 0);
        EXPECT_TRUE(logs.contains("rdpTcp", kYLogLevelDebug, "failed to set read buffer size to 32K"));
    }
}

TEST(RdpTcp, ReceiveBufferIsRaisedOnlyWhenSmall)
{
    // One size on each side of the limit: on Linux 4096 reads back as 8192 and is raised, while
    // 65536 normally reads back as 131072 and must stay.
    for (int requested : {4096, 65536}) {
        SCOPED_TRACE(requested);
        YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        ASSERT_EQ(setsockopt(socket->descriptor(), SOL_SOCKET, SO_RCVBUF, &requested, sizeof requested), 0);
        // The branch below depends on what the kernel reports, not on the size requested, because
        // the kernel may double or cap it.
        const int before = option(socket->descriptor(), SOL_SOCKET, SO_RCVBUF);
        EXPECT_EQ(rdp_tcp_tune_socket(socket.get()), 0);
        const int after = option(socket->descriptor(), SOL_SOCKET, SO_RCVBUF);
        if (before < 32768)
            EXPECT_GE(after, 32768);
        else
            EXPECT_EQ(after, before);
    }
}

TEST(RdpTcp, ClientAddressForIPv6AndWithoutASocket)
{
    rdpClientSettings* settings = rdp_settings_new(nullptr);
    YSmartPtr<rdpTcp> bare = rdp_tcp_new();
    // No stream has been opened, so this takes the fallback address. The same settings are filled
    // again below, which also checks that a second call replaces both text and flag.
    rdp_tcp_fill_client_address(bare.get(), settings);
    EXPECT_STREQ(settings->clientAddressText, "127.0.0.1");
    EXPECT_FALSE(settings->clientAddressIsV6);

    // Port 0 lets the kernel pick a free port; localEndpoint() then tells which.
    YSmartPtr<YSocketPosix> listener =
        YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithString(str("::1").get(), 0));
    HALVANE_REQUIRE(listener && listener->listen(4) == 0, "no IPv6 loopback here");
    const int port = int(listener->localEndpoint()->port());
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    // Nobody calls accept(): the kernel completes the handshake from the listen backlog, which is
    // enough for the client to have a local address.
    ASSERT_EQ(rdp_tcp_open_direct(tcp.get(), loopback(port, "::1").get(), kTimeout), 0);
    rdp_tcp_fill_client_address(tcp.get(), settings);
    EXPECT_STREQ(settings->clientAddressText, "::1");
    EXPECT_TRUE(settings->clientAddressIsV6);
    rdp_settings_free(settings);
}

// The HVP session a cloud connect leaves behind: it records the hello and the relay and hands out
// the streams of a socketpair.
class RelayStandIn : public YObject, public MHVCloudTunnelClient {
    Y_DECLARE_CLASS_NAME()
public:
    YObject* object() const override { return const_cast<RelayStandIn*>(this); }
    // Under multiple inheritance the interface part lies at another address than the YObject part.
    // The static_cast adjusts the pointer before it becomes void*; returning `this` would hand out
    // the wrong address.
    void* cast(YClassName name) const override
    {
        if (name == MHVCloudTunnelClient::kClassName)
            return static_cast<MHVCloudTunnelClient*>(const_cast<RelayStandIn*>(this));
        return YObject::cast(name);
    }
    void setStreams(YInputStream*, YOutputStream*, HVHyperConnection*) override {}
    void cancel() override {}
    YSmartPtr<HVHyperConnection> hubConnection() override { return nullptr; }
    YResult handshake(bool encrypt) override
    {
        // Recorded before the result is returned, so a hello that fails still shows in the list.
        calls.push_back(std::string("handshake ") + (encrypt ? "1" : "0"));
        return helloResult;
    }
    YResult startRelay(uint16_t port, bool inPlace, YSmartPtr<YInputStream>* input,
                       YSmartPtr<YOutputStream>* output) override
    {
        calls.push_back("startRelay " + std::to_string(port) + (inPlace ? " 1" : " 0"));
        // A failed relay returns before either stream is written, so the caller's rdpTcp stays as
        // it was.
        if (relayResult < 0) return relayResult;
        int ends[2];
        // A Unix socket pair refuses TCP options such as no-delay, so if the relay's streams were
        // tuned, the open would fail.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        YSmartPtr<YSocketPosix> socket = YMake<YSocketPosix>(ends[0], nullptr, 0);
        // Keeps the other end open; if it were closed, the streams handed out would see the end of
        // the connection.
        peers.push_back(YMake<YSocketPosix>(ends[1], nullptr, 0));
        *input = YSocketInputStream::streamWithSocket(socket.get());
        *output = YSocketOutputStream::streamWithSocket(socket.get());
        return 0;
    }
    // A reference to the connector's own list, so calls to both objects appear in one sequence and
    // their order can be compared. The list must outlive this object.
    std::vector<std::string>& calls;
    explicit RelayStandIn(std::vector<std::string>& record) : calls(record) {}
    YResult helloResult = 0;
    YResult relayResult = 0;
    std::vector<YSmartPtr<YSocketPosix>> peers;
};
const YClassName RelayStandIn::kClassName = "RelayStandIn";

// Replaces the real cloud connect and records it. Only the cloud methods are overridden;
// settings() still comes from the base class, so the entry passed in chooses the road.
class CloudConnectorStandIn : public HVRemoteConnector {
public:
    explicit CloudConnectorStandIn(RFBServerSettings* settings)
        : HVRemoteConnector(settings, nullptr, nullptr, 0), relay(YMake<RelayStandIn>(calls))
    {
    }
    YResult connectViaCloud() override
    {
        calls.push_back("connectViaCloud");
        // A failure leaves `connected` false, so no session is handed out afterwards.
        if (cloudResult < 0) return cloudResult;
        connected = true;
        return 0;
    }
    YSmartPtr<YObject> cloudTunnelClient() const override { return connected ? relay : nullptr; }
    bool isConnectedThroughCloud() const override { return connected; }

    // Must stay declared before `relay`: members are built in declaration order, and `relay` takes
    // a reference to this list in the constructor.
    std::vector<std::string> calls;
    YSmartPtr<RelayStandIn> relay;
    bool connected = false;
    YResult cloudResult = 0;
};

YSmartPtr<RFBServerSettings> cloudEntry(int port)
{
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
        str("connectionTypeRDP").get(), str("entry").get(), str("machine").get());
    entry->setValueForKey(str("agent.useCloud").get(), str("agent.useAgentKind").get());
    // 0 leaves the port unset, so the test sees the default that the code under test picks.
    if (port) entry->setPort(port);
    return entry;
}

TEST(RdpTcpCloud, FirstConnectHelloAndRelayThenStraightToTheRelay)
{
    // 0 must become the default 3389, and 3391 must be passed on unchanged.
    for (int port : {0, 3391}) {
        SCOPED_TRACE(port);
        YSmartPtr<RFBServerSettings> entry = cloudEntry(port);
        ASSERT_TRUE(entry->useCloud());
        YSmartPtr<CloudConnectorStandIn> connector = YMake<CloudConnectorStandIn>(entry.get());
        // The trailing 0 is the in-place flag, which must be false: the relay runs separately from
        // the session.
        const std::string relay = "startRelay " + std::to_string(port ? port : 3389) + " 0";
        YSmartPtr<rdpTcp> first = rdp_tcp_new();
        ASSERT_EQ(rdp_tcp_open_via_connector(first.get(), connector.get()), 0);
        EXPECT_TRUE(first->input && first->output);
        EXPECT_EQ(connector->calls, (std::vector<std::string>{"connectViaCloud", "handshake 1", relay}));

        LogCapture logs;
        // The list runs on across opens; emptied here, it shows that the second open starts a
        // relay with no new connect or hello.
        connector->calls.clear();
        YSmartPtr<rdpTcp> second = rdp_tcp_new();
        ASSERT_EQ(rdp_tcp_open_via_connector(second.get(), connector.get()), 0);
        EXPECT_TRUE(
            logs.contains("rdpTcp", kYLogLevelDebug, "we already have HVP connected, starting relay"));
        EXPECT_EQ(connector->calls, std::vector<std::string>{relay});
    }
}

TEST(RdpTcpCloud, FailuresOfEachServiceAreReturned)
{
    YSmartPtr<RFBServerSettings> entry = cloudEntry(0);
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    // Each failure gets its own connector, so each list starts empty and shows where the sequence
    // stopped.
    YSmartPtr<CloudConnectorStandIn> cloud = YMake<CloudConnectorStandIn>(entry.get());
    cloud->cloudResult = -1601;
    EXPECT_EQ(rdp_tcp_open_via_connector(tcp.get(), cloud.get()), -1601);
    EXPECT_EQ(cloud->calls, std::vector<std::string>{"connectViaCloud"});

    YSmartPtr<CloudConnectorStandIn> hello = YMake<CloudConnectorStandIn>(entry.get());
    hello->relay->helloResult = -3;
    EXPECT_EQ(rdp_tcp_open_via_connector(tcp.get(), hello.get()), -3);
    // A failed hello ends the attempt: no startRelay follows it.
    EXPECT_EQ(hello->calls, (std::vector<std::string>{"connectViaCloud", "handshake 1"}));

    YSmartPtr<CloudConnectorStandIn> relay = YMake<CloudConnectorStandIn>(entry.get());
    relay->relay->relayResult = -1234;
    EXPECT_EQ(rdp_tcp_open_via_connector(tcp.get(), relay.get()), -1234);
    // `tcp` is shared by the three attempts, so this shows that none of them left a stream behind.
    EXPECT_FALSE(tcp->input);

    // A port past TCP's range is not cut down to another computer's port: nothing is asked.
    YSmartPtr<RFBServerSettings> far = cloudEntry(65536 + 3389);
    YSmartPtr<CloudConnectorStandIn> unreachable = YMake<CloudConnectorStandIn>(far.get());
    EXPECT_LT(rdp_tcp_open_via_connector(tcp.get(), unreachable.get()), 0);
    // The port is checked before the cloud connect, so not even connectViaCloud is recorded. Cut
    // to 16 bits, 68925 would have become 3389, a valid but wrong port.
    EXPECT_TRUE(unreachable->calls.empty());
    EXPECT_FALSE(tcp->input);
}

TEST(RdpTransportPeer, ConfirmFromThePythonPeerWholeAndSplit)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Both modes must end in the same confirm, however the peer sends it.
    for (const char* mode : {"confirm", "split"}) {
        SCOPED_TRACE(mode);
        TestDaemon peer(std::string("rdp-peer-") + mode);
        const int port = freeLoopbackPort();
        ASSERT_EQ(peer.start({"python3", sourcePath("Tests/RDPPeer/rdp_peer.py"), std::to_string(port), mode},
                             port),
                  "");
        YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
        ASSERT_EQ(rdp_tcp_open_direct(tcp.get(), loopback(port).get(), kTimeout), 0);
        expectConfirm(exchangeConnectionRequest(tcp->input.get(), tcp->output.get()));
        // Checks the other direction: the peer received the request as exchangeConnectionRequest()
        // built it, and did not merely answer.
        EXPECT_TRUE(peer.waitForText("requests.txt", "030000130ee00000000000010008000000000"));
    }
}

} // namespace
