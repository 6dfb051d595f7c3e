/*
 * Fills an rdpTcp with an input and an output stream and then reads, writes and waits on them. The
 * streams come from the session's connector, from a cloud session's relay, or from a direct
 * connect that looks up the proxy for "rdp". On the first and last of these, the socket is tuned
 * when one can be reached; relay streams skip that step. The client address is read from the
 * socket under the input stream, so it is worth asking for only after an open. Opening passes on
 * the failing service's code, while the stream helpers at the end reduce failures to -1.
 */
#include "RDP/core/RdpTcp.h"

#include "RDP/update/RdpSettings.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kRdpTcpTag = "rdpTcp";
constexpr int64_t kDefaultRdpPort = 3389;

// A null object and a null description both give "(null)". The result is a copy, so it outlives
// the YString released on return.
std::string describe(const YObject* object)
{
    YSmartPtr<YString> text = object ? object->description() : nullptr;
    return text ? text->UTF8String() : "(null)";
}

// Null when the stream does not offer MStreamSocketInfo. Callers take that as nothing to tune or
// ask, not as an error.
YSmartPtr<YSocket> socketBehind(YInputStream* input)
{
    MStreamSocketInfo* info = YCastPtr<MStreamSocketInfo>(input);
    return info ? info->socket() : nullptr;
}

// The settings own the text: strdup here pairs with free on the next call. The old text goes
// first, so `text` must not point at it.
void setClientAddress(rdpClientSettings* settings, bool v6, const char* text)
{
    std::free(settings->clientAddressText);
    settings->clientAddressIsV6 = v6;
    settings->clientAddressText = strdup(text);
}

// The address text in its usual short form (RFC 5952), which the server shows.
std::string canonicalIPv6(const YString* text)
{
    // Parsing and printing again shortens the text: "0:0:0:0:0:0:0:1" becomes "::1". Text that
    // inet_pton rejects, such as one with a "%eth0" zone, is returned unchanged.
    in6_addr address{};
    char shortForm[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET6, text->UTF8String(), &address) != 1 ||
        !inet_ntop(AF_INET6, &address, shortForm, sizeof shortForm))
        return text->UTF8String();
    return shortForm;
}

// The relay of an HVP session: the connector's earlier session when it has one (a reconnect),
// else a new cloud connect and its hello. The relay is a separate one (not in place): over a
// relayed or peer-to-peer hub connection it runs on the agent connection's virtual sockets.
YResult openThroughCloud(rdpTcp* tcp, HVRemoteConnector* connector, const RFBServerSettings* settings)
{
    const int64_t port = settings && settings->port() > 0 ? settings->port() : kDefaultRdpPort;
    // Checked before the cast to uint16_t below, which would turn 68925 into 3389, and before any
    // cloud connect is made.
    if (port > 65535) {
        YLog(kRdpTcpTag, tcp, kYLogLevelWarn, "no relay to port %lld: not a TCP port", static_cast<long long>(port));
        return kYResultFail;
    }
    // Read before connectViaCloud(), which can change the answer; the same value later decides
    // whether a hello is due.
    const bool reuse = connector->isConnectedThroughCloud();
    if (reuse) {
        YLog(kRdpTcpTag, tcp, kYLogLevelDebug, "we already have HVP connected, starting relay");
    } else if (const YResult connected = connector->connectViaCloud(); connected < 0) {
        return connected;
    }
    // `relay` is a bare pointer into this object, so `session` has to stay in scope until
    // startRelay() returns.
    YSmartPtr<YObject> session = connector->cloudTunnelClient();
    MHVCloudTunnelClient* relay = session ? YCastPtr<MHVCloudTunnelClient>(session.get()) : nullptr;
    if (!relay) return kYResultFail;
    if (!reuse) {
        // Encryption asked for: with the hub's stream key the agent connection, and so the
        // relay's virtual sockets over it, is enciphered on a relayed or peer-to-peer path.
        if (const YResult hello = relay->handshake(true); hello < 0) return hello;
    }
    return relay->startRelay(static_cast<uint16_t>(port), false, &tcp->input, &tcp->output);
}

} // namespace

const YClassName rdpTcp::kClassName = "rdpTcp";

// Output goes before input, the order in which the members would be destroyed anyway.
rdpTcp::~rdpTcp()
{
    output = nullptr;
    input = nullptr;
}

void* rdpTcp::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<rdpTcp> rdp_tcp_new()
{
    return YMake<rdpTcp>();
}

// A stream with a socket behind it returns the tuning's result in place of connect()'s; one
// without returns connect()'s own. Missing settings mean the plain road.
YResult rdp_tcp_open_via_connector(rdpTcp* tcp, HVRemoteConnector* connector)
{
    YSmartPtr<RFBServerSettings> settings = connector->settings();
    if (settings && settings->useCloud()) return openThroughCloud(tcp, connector, settings.get());
    const YResult result = connector->connect(&tcp->input, &tcp->output, false);
    if (result < 0) return result;
    YSmartPtr<YSocket> socket = socketBehind(tcp->input.get());
    return socket ? rdp_tcp_tune_socket(socket.get()) : result;
}

// The streams are stored last, so a failed connect or tuning leaves those already in `tcp`
// untouched.
YResult rdp_tcp_open_direct(rdpTcp* tcp, const YHostEndpoint* endpoint, double timeout)
{
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    // Looked up on each call, so changed settings apply from the next connect. No settings, or no
    // proxy for "rdp", means connecting straight to the endpoint.
    if (YSmartPtr<YProxySettings> proxies = YProxySettings::currentSettings()) {
        if (YSmartPtr<YProxyInfo> proxy =
                proxies->proxyForScheme(YString::stringWithUTF8String("rdp").get())) {
            YLog(kRdpTcpTag, tcp, kYLogLevelDebug, "Connecting RDP through proxy");
            connector->setProxySettings(proxy.get());
        }
    }
    const YResult result = connector->connect(endpoint, nullptr, timeout);
    if (result < 0) {
        YLog(kRdpTcpTag, tcp, kYLogLevelDebug, "failed to connect %s", describe(endpoint).c_str());
        return result;
    }
    if (YSmartPtr<YSocket> socket = connector->socket()) {
        if (const YResult tuned = rdp_tcp_tune_socket(socket.get()); tuned < 0) return tuned;
    }
    tcp->input = connector->inputStream();
    tcp->output = connector->outputStream();
    YLog(kRdpTcpTag, tcp, kYLogLevelDebug, "TCP %s connect OK", describe(endpoint).c_str());
    return result;
}

YResult rdp_tcp_tune_socket(YSocket* socket)
{
    if (const YResult noDelay = socket->setNoDelay(); noDelay < 0) return noDelay;
    // Only ever raised: a buffer already at 32768 or more keeps its size.
    if (socket->receiveBufferSize() < kRdpTcpReceiveBuffer) {
        if (const YResult raised = socket->setReceiveBufferSize(kRdpTcpReceiveBuffer); raised < 0) {
            YLog(kRdpTcpTag, socket, kYLogLevelDebug, "failed to set read buffer size to 32K");
            return raised;
        }
    }
    if (socket->setKeepAlive(1) < 0) YLog(kRdpTcpTag, socket, kYLogLevelDebug, "failed to set keep alive");
    if (socket->setKeepAliveIdle(kRdpTcpKeepAliveIdle) < 0)
        YLog(kRdpTcpTag, socket, kYLogLevelDebug, "failed to set keep alive idle");
    if (socket->setKeepAliveInterval(kRdpTcpKeepAliveInterval) < 0)
        YLog(kRdpTcpTag, socket, kYLogLevelDebug, "failed to set keep alive interval");
    // The three refusals above are dropped after logging, but this result is returned, so a
    // refused count reaches the callers as a failure.
    const YResult count = socket->setKeepAliveCount(kRdpTcpKeepAliveCount);
    if (count < 0) YLog(kRdpTcpTag, socket, kYLogLevelDebug, "failed to set keep alive count");
    return count;
}

void rdp_tcp_fill_client_address(rdpTcp* tcp, rdpClientSettings* settings)
{
    // Each step passes null on to the next, so one test of `text` covers a missing stream, socket,
    // endpoint or address.
    YSmartPtr<YSocket> socket = socketBehind(tcp->input.get());
    YSmartPtr<YSocketEndpoint> local = socket ? socket->localEndpoint() : nullptr;
    YSmartPtr<YSocketAddress> address = local ? local->address() : nullptr;
    YSmartPtr<YString> text = address ? address->stringValue() : nullptr;
    if (!text) return setClientAddress(settings, false, "127.0.0.1");
    if (address->family() == kYSocketFamilyIPv4) {
        YLog(kRdpTcpTag, tcp, kYLogLevelDebug, "client addr %s", text->UTF8String());
        return setClientAddress(settings, false, text->UTF8String());
    }
    if (address->family() == kYSocketFamilyIPv6)
        return setClientAddress(settings, true, canonicalIPv6(text.get()).c_str());
    // Reached for an address that is neither IPv4 nor IPv6.
    setClientAddress(settings, false, "127.0.0.1");
}

// An empty socket gives 0, not an error; -1 means no stream or any other nonzero result.
int64_t rdp_tcp_read_available(rdpTcp* tcp, void* buffer, uint64_t length)
{
    if (!tcp->input) return -1;
    uint64_t count = 0;
    const YResult result = tcp->input->read(buffer, length, &count);
    if (result == 0) return int64_t(count);
    return result == kYResultSocketEmpty ? 0 : -1;
}

// Success is reported as the full length; there is no partial count.
int64_t rdp_tcp_write_all(rdpTcp* tcp, const void* buffer, uint64_t length)
{
    if (!tcp->output || tcp->output->write(buffer, length) != 0) return -1;
    return int64_t(length);
}

// An empty socket counts as success here too, so 0 does not promise that bytes are waiting.
int32_t rdp_tcp_wait_readable(rdpTcp* tcp)
{
    if (!tcp->input) return -1;
    const YResult result = tcp->input->waitForAvailableBytes();
    return result == 0 || result == kYResultSocketEmpty ? 0 : -1;
}

// Afterwards the read, write and wait calls return -1 through their null checks.
int32_t rdp_tcp_drop_streams(rdpTcp* tcp)
{
    tcp->input = nullptr;
    tcp->output = nullptr;
    return 0;
}
