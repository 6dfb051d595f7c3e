#pragma once
// The byte pipe under every RDP PDU: it owns the connection's stream pair, cuts the incoming bytes
// into whole PDUs (TPKT, fast-path, or a CredSSP TSRequest), hands each to one receive callback
// and writes outgoing PDUs. Receive streams circulate through a pool and the send stream is
// reused, so the steady state allocates nothing per PDU. One thread (the session's) makes every
// call; there is no lock.
//
// Blocking reads wait on the input stream itself and give up with -2 once the connection's
// time-out passes without a byte; they never spin.
//
// Reads of the stream go through a read-ahead buffer: one system read brings what is waiting (up
// to 64 KB) and the framing takes each PDU's bytes from it, so small PDUs cost no read each. A PDU
// that lies whole in that buffer is handed to the callback in place, in a stream over those
// bytes, valid (and writable) during the callback only, as every delivered stream is; while it is
// out nothing refills the buffer, so a pump nested in the callback cannot overwrite it. A pump that
// delivered bytes from the buffer sets the caller's flag, so the caller comes back before it waits
// on the stream.
// A layer started over the streams later (TLS) has to take the bytes still held there first.

#include "RDP/core/RdpTls.h"
#include "RDP/portability/WinTypes.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

struct rdpClientSettings;
struct rdpTransport;
class HVRemoteConnector;
class YHostEndpoint;

enum rdpTransportLayer : uint32_t {
    kRdpLayerTcp = 0,
    kRdpLayerTls = 1,
    kRdpLayerGateway = 2,
    kRdpLayerTlsOverGateway = 3,
    kRdpLayerClosed = 4,
};

// Consumer of whole PDUs: the stream holds one PDU from 0 to its length. Negative ends the pump.
using rdpTransportReceive = int32_t (*)(rdpTransport* transport, wStream* pdu, void* extra);

inline constexpr uint64_t kRdpTransportStreamSize = 16384;
inline constexpr uint64_t kRdpTransportPollRoom = 32768;
inline constexpr double kRdpTransportDefaultTimeout = 30.0;
inline constexpr uint32_t kRdpTransportReadAhead = 65536;

struct rdpTransport {
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
    uint32_t layer = kRdpLayerTcp;
    // The TLS layer once started (layers 1 and 3 read and write through it).
    YSmartPtr<rdpTls> tls;
    // The RD gateway over HTTP whose tunnel the streams are, while it is open.
    YSmartPtr<YObject> rdg;
    // The RD gateway over RPC, kept once tried (its close runs even after a failed open).
    YSmartPtr<YObject> tsg;
    rdpClientSettings* settings = nullptr;
    // How long a blocking read waits without progress before it gives up with -2.
    double waitTimeout = kRdpTransportDefaultTimeout;
    wStream* sendStream = nullptr;
    wStream* blockingReadStream = nullptr;
    void* receiveExtra = nullptr;
    wStream* receiveStream = nullptr;
    rdpTransportReceive receiveCallback = nullptr;
    HANDLE receiveEvent = nullptr;
    // Whether receiveEvent was set since the last reset (a reset of a clear event is a system call).
    bool receiveEventSignalled = false;
    bool blocking = true;
    wStream** receivePool = nullptr;
    uint32_t receivePoolCount = 0;
    uint32_t receivePoolCapacity = 0;
    // Bytes read from the stream and not yet taken: its data[readAheadStart, readAheadEnd).
    wStream* readAhead = nullptr;
    // The stream over a PDU delivered in place, and whether it is out.
    wStream* viewStream = nullptr;
    bool viewOut = false;
    uint32_t readAheadStart = 0;
    uint32_t readAheadEnd = 0;
};

// What the RD gateway library hands over once its tunnel over HTTP is open: the gateway itself
// (kept with the transport) and the tunnel's two streams.
struct rdpGatewayTunnel {
    YSmartPtr<YObject> gateway;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
};
// Opens the gateway's HTTP transport within the time-out: 0 with the tunnel filled in, or negative.
using rdpHttpGatewayOpen = YResult (*)(rdpTransport* transport, double timeout, rdpGatewayTunnel* tunnel);
// The gateway library sets it when it registers; without it the HTTP transport is not tried.
void rdp_transport_set_http_gateway(rdpHttpGatewayOpen open);
// Opens the gateway's RPC transport within the time-out: 0 with the tunnel filled in, or negative;
// the gateway is handed back in the tunnel even when the open fails.
using rdpRpcGatewayOpen = YResult (*)(rdpTransport* transport, double timeout, rdpGatewayTunnel* tunnel);
// Closes the RPC gateway's tunnel (the transport's close calls it).
using rdpRpcGatewayClose = YResult (*)(YObject* gateway);
// The gateway library sets them when it registers; without them the RPC transport is not tried.
void rdp_transport_set_rpc_gateway(rdpRpcGatewayOpen open, rdpRpcGatewayClose close);

// Null when memory or the event cannot be had.
rdpTransport* rdp_transport_create(rdpClientSettings* settings);
void rdp_transport_destroy(rdpTransport* transport);

// Opens the TCP or relayed streams (through the connector when one is given, else directly to the
// endpoint) and fills the client address into the settings. With the gateway flag it opens the RD
// gateway's tunnel instead (layer 2); when no gateway transport opens, the gateway failure (10010)
// is recorded unless a failure was recorded before.
YResult rdp_transport_open(rdpTransport* transport, const YHostEndpoint* endpoint,
                           HVRemoteConnector* connector, bool gateway, double timeout);
YResult rdp_transport_secure_none(rdpTransport* transport);
// TLS over the current streams; flag 1 when TLS is the negotiated protocol, 0 when it carries NLA.
// A failure records the TLS connect failure (10008) when nothing was recorded yet. Bytes the
// server sent before our first TLS record cannot be part of the handshake: they fail it.
YResult rdp_transport_secure_tls(rdpTransport* transport, uint8_t flag);
inline constexpr uint32_t kNtStatusNoLogonServers = 0xC000005E;
inline constexpr uint32_t kNtStatusPasswordMustChange = 0xC0000224;
inline constexpr YResult kRdpNlaNoLogonServers = -3014;
inline constexpr YResult kRdpNlaPasswordMustChange = -3012;
inline constexpr YResult kRdpNlaAuthenticationFailed = kYResultRFBClientAuthFailed;

// TLS, then CredSSP: 0, the TLS failure, -1 when NLA is off in the settings, -3014 for a server
// without logon servers, -3012 for a password that must change, -2050 for any other failure.
YResult rdp_transport_secure_nla(rdpTransport* transport);
// Drops the connection's streams, the TLS layer and any bytes read ahead, for a new connection
// (the negotiation's fall-back); the layer goes back to TCP unless the transport is closed for good.
void rdp_transport_drop_streams(rdpTransport* transport);
YResult rdp_transport_close(rdpTransport* transport);

wStream* transport_get_send_stream(rdpTransport* transport, uint64_t size);
wStream* transport_get_blocking_read_stream(rdpTransport* transport, uint64_t size);

// One read through the current layer: bytes read, or a negative result (-1 failure or end, -2 a
// blocking read that timed out).
int64_t rdp_transport_read_bytes(rdpTransport* transport, uint8_t* buffer, int64_t length);
// Reads the rest of one PDU (never a byte of the next) behind the bytes from the stream's start to
// its position: the bytes added, or a negative result. A header whose length cannot be a PDU stops
// reading there; the framing then reports it.
int64_t rdp_transport_receive_pdu(rdpTransport* transport, wStream* s);
int64_t rdp_transport_poll_pdu(rdpTransport* transport);
// Writes the stream from its start to its position: the length, or -1 (the transport then stays
// closed for good; an empty stream closes it too).
int64_t rdp_transport_send(rdpTransport* transport, wStream* s);
// Reads what is there and delivers a PDU once its last byte came (at most one per call). The flag
// is set when bytes arrived. 0, or -1 on a read failure, a protocol error or a failed callback.
// The callback may replace the transport behind the place (a server redirection).
int32_t transport_check_fds(rdpTransport** place, bool* bytesArrived);
int32_t rdp_transport_set_blocking(rdpTransport* transport, bool blocking);
// Waits until the current layer has bytes to read: 0, or the stream's time-out or failure result.
YResult rdp_transport_wait(rdpTransport* transport, double seconds);
// The part of a wait of `seconds` to make at once: all of it, or a tenth of a second under a
// test's clock, which is looked at again after each part.
double rdp_transport_wait_slice(double seconds);
// Appends the receive event's descriptor; the new count, or 0 when the event has none.
uint32_t rdp_transport_add_wait_handle(rdpTransport* transport, void** handles, uint32_t* count);

YSmartPtr<YInputStream> rdp_transport_input(rdpTransport* transport);
YSmartPtr<YOutputStream> rdp_transport_output(rdpTransport* transport);
wStream* rdp_transport_take_stream(rdpTransport* transport);
void rdp_transport_give_stream(rdpTransport* transport, wStream* s);

// The PDU length that the first bytes announce, by the TPKT, TSRequest or fast-path rule; the
// header's own size goes to headerSize (0 while more bytes are needed to know it). 0 for a header
// that cannot start a PDU: a TPKT shorter than its TPKT and data headers, a fast-path length
// below its header, a TSRequest length form other than short, 0x81 or 0x82.
uint32_t rdp_transport_pdu_length(const uint8_t* bytes, uint64_t available, uint32_t* headerSize);
