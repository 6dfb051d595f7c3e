/*
 * Moves RDP PDUs over one connection whose current layer, plain TCP, a gateway tunnel, or TLS over
 * either, decides which streams are used. Opening sets the raw streams, securing puts TLS and then
 * CredSSP on top, and reads go through a read-ahead buffer shared by all layers.
 * transport_check_fds frames incoming bytes and hands whole PDUs to the receive callback, in place
 * in that buffer when possible, else through a pooled stream. The callback may replace the
 * transport, so code that runs after it compares the caller's pointer before touching the old one.
 * A failed send closes the layer, and later reads and sends then fail.
 */
#include "RDP/core/RdpTransport.h"

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpCredssp.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpTcp.h"
#include "RDP/encoding/HexDump.h"
#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinSynch.h"

#include "Engine/RemoteConnection/HVServerSilence.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kRdpTransportTag = "rdpTransport";
constexpr uint8_t kTSRequestTag = 0x30;
// A TPKT carries at least an X.224 data header behind its own.
constexpr uint32_t kTpktMinimumLength = 7;
// Two bytes are enough to tell which of the three framings is in use and how long its header is.
constexpr uint32_t kMinimumHeader = 2;
constexpr uint32_t kInitialPoolCapacity = 8;

// The caller gets one reference to give back through freeStream, or null when the buffer could not
// be made.
wStream* newStream(uint64_t capacity)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    if (!s->initWithCapacity(capacity)) return nullptr;
    return s.detach();
}

void freeStream(wStream* s)
{
    if (s) s->release();
}

// A first byte of 3 is a TPKT with a fixed 4-byte header. For a TSRequest the second byte tells
// whether 0, 1 or 2 length bytes follow. Anything else is taken as Fast Path, where the high bit
// of the second byte announces a third.
uint32_t headerSizeOf(uint8_t first, uint8_t second)
{
    if (first == 3) return 4;
    if (first == kTSRequestTag) return second == 0x81 ? 3 : second == 0x82 ? 4 : 2;
    return (second & 0x80) ? 3 : 2;
}

// The DER length counts only the content, so the header is added: 30 82 01 2C gives 300 + 4 = 304.
// The caller must hold the full header. Longer length forms give 0, which the framing treats as
// not a PDU.
uint32_t tsRequestLength(const uint8_t* b)
{
    if (b[1] < 0x80) return b[1] + 2u;
    if (b[1] == 0x81) return b[2] + 3u;
    if (b[1] == 0x82) return ((uint32_t(b[2]) << 8) | b[3]) + 4u;
    YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "Error reading TSRequest!\n");
    return 0;
}

double secondsSince(uint64_t startMicroseconds)
{
    const uint64_t now = YMonotonicMicroseconds();
    // The guard keeps the unsigned difference from wrapping to a huge time when the clock has not
    // moved past the start.
    return now > startMicroseconds ? double(now - startMicroseconds) / 1e6 : 0;
}

// One read of the stream: bytes read, 0 when nothing is waiting, -1 on failure or at the end.
int64_t readStream(YInputStream* input, uint8_t* buffer, int64_t length)
{
    if (!input) return -1;
    uint64_t count = 0;
    const YResult result = input->read(buffer, uint64_t(length), &count);
    if (result == 0) return int64_t(count);
    if (result == kYResultSocketEmpty) return 0;
    // Bytes that came with the end are kept; the next read reports the end.
    if (result == kYResultEOF && count > 0) return int64_t(count);
    return -1;
}

YInputStream* layerInput(rdpTransport* t);

// From the read-ahead buffer first; a short request refills it with one read of the stream, a
// request as large as the buffer reads straight into the caller's memory.
int64_t readBuffered(rdpTransport* t, uint8_t* buffer, int64_t length)
{
    // Equal indices mean the buffer is empty. While bytes are held, the stream is not read, which
    // keeps the order; the caller may then get fewer bytes than it asked for.
    if (t->readAheadStart == t->readAheadEnd) {
        if (uint64_t(length) >= kRdpTransportReadAhead) return readStream(layerInput(t), buffer, length);
        // The bytes under a PDU delivered in place stay as they are until its callback returns.
        if (t->viewOut) return readStream(layerInput(t), buffer, length);
        // May take in bytes of several PDUs at once; they wait here for later calls, so whoever
        // waits on the stream must look at the buffer first, as rdp_transport_wait does.
        const int64_t got = readStream(layerInput(t), t->readAhead->data, kRdpTransportReadAhead);
        if (got <= 0) return got;
        t->readAheadStart = 0;
        t->readAheadEnd = uint32_t(got);
    }
    const uint32_t held = t->readAheadEnd - t->readAheadStart;
    const uint32_t taken = uint64_t(length) < held ? uint32_t(length) : held;
    std::memcpy(buffer, t->readAhead->data + t->readAheadStart, taken);
    t->readAheadStart += taken;
    return taken;
}

// The stream that carries the plaintext of the current layer.
YInputStream* layerInput(rdpTransport* t)
{
    // During the handshake t->tls is not set yet, so a read through the transport fails instead of
    // taking bytes that belong to TLS.
    if (t->layer == kRdpLayerTls || t->layer == kRdpLayerTlsOverGateway)
        return t->tls ? t->tls->tlsInput.get() : nullptr;
    return t->input.get();
}

bool writeLayer(rdpTransport* t, const uint8_t* bytes, uint64_t length)
{
    // True only when the whole length was written; a closed layer gives false.
    switch (t->layer) {
    case kRdpLayerTcp:
    case kRdpLayerGateway:
        return t->output && t->output->write(bytes, length) == 0;
    case kRdpLayerTls:
    case kRdpLayerTlsOverGateway:
        return t->tls && rdp_tls_write(t->tls.get(), bytes, int64_t(length)) == int64_t(length);
    default:
        return false;
    }
}

// Any link from the settings to the core may be absent; the failure is then simply not recorded.
rdpCore* coreOf(rdpTransport* t)
{
    rdpInstance* instance = t->settings ? t->settings->owner : nullptr;
    return instance && instance->context ? instance->context->core : nullptr;
}

void recordConnectFailure(rdpTransport* t, int32_t code)
{
    if (rdpCore* core = coreOf(t)) rdp_core_record_connect_failure(core, code);
}

// -2: the server sent nothing for the transport's whole wait.
int64_t recordSilence(rdpTransport* t)
{
    if (rdpCore* core = coreOf(t)) core->result.serverSilent = true;
    return kYResultTimeout;
}

int64_t readLayer(rdpTransport* t, uint8_t* buffer, int64_t length)
{
    switch (t->layer) {
    case kRdpLayerTcp:
    case kRdpLayerGateway:
    case kRdpLayerTls:
    case kRdpLayerTlsOverGateway:
        return readBuffered(t, buffer, length);
    default:
        return -1;
    }
}

// Reads into the stream behind `present` bytes up to `target` bytes from its start (one read when
// not blocking); the bytes added or a negative result.
int64_t readUpTo(rdpTransport* t, wStream* s, uint64_t present, uint64_t target)
{
    // Computed from s->data at the time of the call, so it must come after any growth of the
    // stream, which may move the buffer.
    if (target <= present) return 0;
    return rdp_transport_read_bytes(t, s->data + present, int64_t(target - present));
}

// Hooks shared by the whole process. While one is null, openGateway passes over that kind of
// gateway even if the settings ask for it.
rdpHttpGatewayOpen gHttpGatewayOpen = nullptr;
rdpRpcGatewayOpen gRpcGatewayOpen = nullptr;
rdpRpcGatewayClose gRpcGatewayClose = nullptr;

void takeTunnel(rdpTransport* t, const rdpGatewayTunnel& tunnel)
{
    // rdp_transport_secure_tls looks at this layer to choose TLS over the gateway instead of plain
    // TLS.
    t->layer = kRdpLayerGateway;
    t->input = tunnel.input;
    t->output = tunnel.output;
}

YResult openGateway(rdpTransport* t, double timeout)
{
    // HTTP is tried first and RPC only if that failed or was not wanted. The result is that of the
    // last attempt, or -1 when none was made, and the connect failure is recorded only when no
    // tunnel came up.
    YResult result = -1;
    if (t->settings && t->settings->tsgRdgTransport && gHttpGatewayOpen) {
        YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "Trying rdg http transport");
        t->rdg = nullptr;
        rdpGatewayTunnel tunnel;
        result = gHttpGatewayOpen(t, timeout, &tunnel);
        if (result >= 0) {
            t->rdg = tunnel.gateway;
            takeTunnel(t, tunnel);
            return result;
        }
    }
    if (t->settings && t->settings->tsgRpcTransport && gRpcGatewayOpen) {
        YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "Trying rdg rpc transport");
        rdpGatewayTunnel tunnel;
        result = gRpcGatewayOpen(t, timeout, &tunnel);
        // Kept even when opening failed, so that rdp_transport_close can still pass the gateway to
        // the close hook.
        t->tsg = tunnel.gateway;
        if (result >= 0) {
            takeTunnel(t, tunnel);
            return result;
        }
    }
    recordConnectFailure(t, kRdpConnectGatewayFailed);
    return result;
}

bool growPool(rdpTransport* t)
{
    // Goes 8, 16, 32 and so on. When the reallocation fails, the old array and its capacity stay
    // valid.
    const uint32_t capacity = t->receivePoolCapacity ? t->receivePoolCapacity * 2 : kInitialPoolCapacity;
    auto* grown = static_cast<wStream**>(YRealloc(t->receivePool, capacity * sizeof(wStream*)));
    if (!grown) return false;
    t->receivePool = grown;
    t->receivePoolCapacity = capacity;
    return true;
}

} // namespace

// A result of 0 has two meanings, told apart by headerSize: with fewer bytes available than that,
// more must be read; with enough, the bytes are no PDU. For example 03 00 00 13 is a TPKT of 19
// bytes, and 00 81 2C a Fast Path PDU of 300. Both lengths include the header.
uint32_t rdp_transport_pdu_length(const uint8_t* bytes, uint64_t available, uint32_t* headerSize)
{
    if (available < kMinimumHeader) {
        *headerSize = kMinimumHeader;
        return 0;
    }
    *headerSize = headerSizeOf(bytes[0], bytes[1]);
    if (available < *headerSize) return 0;
    uint32_t length = 0;
    if (bytes[0] == 3) {
        length = (uint32_t(bytes[2]) << 8) | bytes[3];
        return length >= kTpktMinimumLength ? length : 0;
    }
    if (bytes[0] == kTSRequestTag) return tsRequestLength(bytes);
    length = (bytes[1] & 0x80) ? ((uint32_t(bytes[1] & 0x7F) << 8) | bytes[2]) : bytes[1];
    return length >= *headerSize ? length : 0;
}

void rdp_transport_set_http_gateway(rdpHttpGatewayOpen open)
{
    gHttpGatewayOpen = open;
}

void rdp_transport_set_rpc_gateway(rdpRpcGatewayOpen open, rdpRpcGatewayClose close)
{
    gRpcGatewayOpen = open;
    gRpcGatewayClose = close;
}

rdpTransport* rdp_transport_create(rdpClientSettings* settings)
{
    auto* t = new rdpTransport;
    t->settings = settings;
    t->sendStream = newStream(kRdpTransportStreamSize);
    t->blockingReadStream = newStream(kRdpTransportStreamSize);
    t->receiveStream = rdp_transport_take_stream(t);
    // A manual-reset event, not signalled at first; transport_check_fds resets it.
    t->receiveEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    t->readAhead = newStream(kRdpTransportReadAhead);
    // Has no memory of its own: deliverInPlace points it at a PDU inside the read-ahead buffer.
    t->viewStream = newStream(0);
    if (!t->readAhead || !t->viewStream || !t->sendStream || !t->blockingReadStream || !t->receiveStream ||
        !t->receiveEvent) {
        // Destroying copes with the parts that were not made, so one exit serves every failure.
        rdp_transport_destroy(t);
        return nullptr;
    }
    YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "rdpTransport %p", static_cast<void*>(t));
    return t;
}

void rdp_transport_destroy(rdpTransport* t)
{
    if (!t) return;
    // Gives up the transport's own references. deliverInPlace may hold further ones on the
    // read-ahead and view streams, which then live until its callback has returned.
    freeStream(t->receiveStream);
    freeStream(t->blockingReadStream);
    freeStream(t->sendStream);
    if (t->receiveEvent) CloseHandle(t->receiveEvent);
    for (uint32_t i = 0; i < t->receivePoolCount; ++i)
        freeStream(t->receivePool[i]);
    YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "~rdpTransport %p", static_cast<void*>(t));
    YFreeIfNotNull(t->receivePool);
    freeStream(t->readAhead);
    freeStream(t->viewStream);
    delete t;
}

YResult rdp_transport_open(rdpTransport* t, const YHostEndpoint* endpoint, HVRemoteConnector* connector,
                           bool gateway, double timeout)
{
    t->waitTimeout = timeout > 0 ? timeout : kRdpTransportDefaultTimeout;
    // A gateway keeps the caller's full time-out for later waits; the shorter limit below applies
    // to direct and connector connections.
    if (gateway) return openGateway(t, timeout);
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    const YResult result = connector ? rdp_tcp_open_via_connector(tcp.get(), connector)
                                     : rdp_tcp_open_direct(tcp.get(), endpoint, timeout);
    if (result < 0) return result;
    if (t->settings) rdp_tcp_fill_client_address(tcp.get(), t->settings);
    t->input = tcp->input;
    t->output = tcp->output;
    // The connect may take its whole time; once connected, a server that stops answering (a
    // stalled connection) ends a wait of the handshake, TLS's included, after the silence
    // rule's time.
    t->waitTimeout = std::min(t->waitTimeout, HVServerSilence::kLostAfter);
    // The handshake reads this stream directly and not through rdp_transport_read_bytes, so the
    // limit has to be set on the stream too.
    if (t->input) t->input->setTimeout(t->waitTimeout);
    return result;
}

YResult rdp_transport_secure_none(rdpTransport*)
{
    return 0;
}

YResult rdp_transport_secure_tls(rdpTransport* t, uint8_t flag)
{
    YSmartPtr<YString> host =
        YString::stringWithUTF8String(t->settings && t->settings->serverHost ? t->settings->serverHost : "");
    // Built from the settings, so that the certificate is checked against the server's name even
    // when the streams lead to a gateway.
    YSmartPtr<YHostEndpoint> endpoint =
        YHostEndpoint::endpointWithHost(host.get(), int32_t(t->settings ? t->settings->port : 0));
    t->layer = t->layer == kRdpLayerGateway ? kRdpLayerTlsOverGateway : kRdpLayerTls;
    YSmartPtr<rdpTls> tls = rdp_tls_create(t->settings, 0, flag);
    rdp_tls_set_streams(tls.get(), t->input.get(), t->output.get(), endpoint.get());
    // Bytes left in the read-ahead buffer were taken from the raw stream already and TLS would
    // never see them, so the handshake is not begun.
    const YResult result = t->readAheadStart != t->readAheadEnd ? -1 : tls_connect(tls.get());
    if (result < 0) {
        recordConnectFailure(t, kRdpConnectTlsFailed);
        if (result == kYResultTimeout) recordSilence(t);
        return result;
    }
    // Stored only after success; a failed attempt is released on return and leaves no half-made
    // TLS object behind.
    t->tls = tls;
    return result;
}

YResult rdp_transport_secure_nla(rdpTransport* t)
{
    // TLS has to be up first, as CredSSP exchanges its messages through this transport. Two of its
    // error codes get results of their own, so the caller can tell them from plain wrong
    // credentials.
    const YResult result = rdp_transport_secure_tls(t, 0);
    if (result < 0) return result;
    if (!t->settings || !t->settings->nlaEnabled) return -1;
    YSmartPtr<rdpCredssp> credssp = credssp_create(t, t->settings);
    if (credssp_run_authentication(credssp.get()) > 0) return 0;
    if (credssp->errorCode == kNtStatusNoLogonServers) return kRdpNlaNoLogonServers;
    if (credssp->errorCode == kNtStatusPasswordMustChange) return kRdpNlaPasswordMustChange;
    YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "Authentication failure, check credentials.\n");
    return kRdpNlaAuthenticationFailed;
}

void rdp_transport_drop_streams(rdpTransport* t)
{
    t->tls = nullptr;
    t->input = nullptr;
    t->output = nullptr;
    t->rdg = nullptr;
    // Bytes of the old connection must not be read as the start of the next one.
    t->readAheadStart = t->readAheadEnd = 0;
    // A layer closed by a failed send stays closed; others go back to TCP, ready for new streams.
    if (t->layer != kRdpLayerClosed) t->layer = kRdpLayerTcp;
}

YResult rdp_transport_close(rdpTransport* t)
{
    const YResult result = t->tls ? rdp_tls_close(t->tls.get()) : 0;
    if (t->tsg && gRpcGatewayClose) gRpcGatewayClose(t->tsg.get());
    return result;
}

// Hands out the same stream each time, rewound, so a PDU must be sent before the next one is
// begun. Null when it cannot grow to the size.
wStream* transport_get_send_stream(rdpTransport* t, uint64_t size)
{
    ws_to_start(t->sendStream);
    if (!t->sendStream->ensureRemainingCapacity(size)) return nullptr;
    return t->sendStream;
}

wStream* transport_get_blocking_read_stream(rdpTransport* t, uint64_t size)
{
    ws_to_start(t->blockingReadStream);
    if (!t->blockingReadStream->ensureRemainingCapacity(size)) return nullptr;
    return t->blockingReadStream;
}

// Blocking, it returns only with the full length or a negative result; otherwise it makes one read
// and returns what came, perhaps 0. Bytes read before a failure are not reported.
int64_t rdp_transport_read_bytes(rdpTransport* t, uint8_t* buffer, int64_t length)
{
    if (length <= 0) return 0;
    int64_t total = 0;
    uint64_t lastProgress = 0;
    bool waited = false;
    for (;;) {
        const int64_t got = readLayer(t, buffer + total, length - total);
        if (got < 0) return got;
        if (!t->blocking) return got;
        total += got;
        if (total >= length) return total;
        // The clock starts at the first empty read and again whenever bytes arrive, so the
        // time-out limits silence, not the whole read: with 10 seconds, a byte every 9 seconds
        // keeps it going.
        if (got > 0 || !waited) {
            lastProgress = YMonotonicMicroseconds();
            waited = true;
            if (got > 0) continue;
        }
        // Wait on the stream for the rest; a silent peer ends the read once the time-out passes.
        const double left = t->waitTimeout - secondsSince(lastProgress);
        if (left <= 0) return recordSilence(t);
        YInputStream* input = layerInput(t);
        const YResult ready = input ? input->waitForBytes(rdp_transport_wait_slice(left)) : -1;
        // A wait that ended early or in vain leads to another read, and the time left is worked
        // out anew.
        if (ready == kYResultSocketEmpty || ready == kYResultTimeout) continue;
        // The end of the stream is not judged here; the next read delivers the last bytes or
        // reports it.
        if (ready < 0 && ready != kYResultEOF) return -1;
    }
}

// Appends to s behind its position, where an unfinished PDU may already lie, and returns the
// number of bytes added without moving the position. It stops at the end of that one PDU.
int64_t rdp_transport_receive_pdu(rdpTransport* t, wStream* s)
{
    const uint64_t start = ws_position(s);
    uint64_t present = start;
    uint32_t headerSize = 0;
    uint32_t length = rdp_transport_pdu_length(s->data, present, &headerSize);
    // The header is read in steps (the two bytes every form has, then the rest of its own header),
    // so a short PDU never takes bytes of the one behind it.
    while (present < headerSize) {
        // For 00 85 10, the first two bytes raise headerSize from 2 to 3, and the third completes
        // the length, 0x510 = 1296.
        const int64_t got = readUpTo(t, s, present, headerSize);
        if (got < 0) return got;
        present += uint64_t(got);
        // Without blocking the stream may run dry inside the header; the next call resumes from
        // the bytes kept so far.
        if (present < headerSize) return int64_t(present - start);
        length = rdp_transport_pdu_length(s->data, present, &headerSize);
    }
    if (length == 0) return int64_t(present - start); // not a PDU: the framing reports it
    if (ws_capacity(s) < length && !s->reserveTotal(length)) return -1;
    const int64_t got = readUpTo(t, s, present, length);
    if (got < 0) return got;
    return int64_t(present - start) + got;
}

int64_t rdp_transport_poll_pdu(rdpTransport* t)
{
    wStream* s = t->receiveStream;
    const uint64_t position = ws_position(s);
    // Makes room for the header, which is read before the PDU's length is known; the body's room
    // is reserved later.
    if (!s->ensureRemainingCapacity(kRdpTransportPollRoom)) return -1;
    const int64_t added = rdp_transport_receive_pdu(t, s);
    // The position of the receive stream is the count of bytes held, and the next poll and the
    // framing both rely on it.
    if (added > 0) ws_move_to(s, position + uint64_t(added));
    return added;
}

int64_t rdp_transport_send(rdpTransport* t, wStream* s)
{
    // The position marks the end of what was written, so the stream must not be rewound before
    // this call.
    const uint64_t length = ws_position(s);
    ws_to_start(s);
    if (length == 0 || t->layer == kRdpLayerClosed) {
        t->layer = kRdpLayerClosed;
        return -1;
    }
    if (!writeLayer(t, s->data, length)) {
        // How much of the PDU went out is unknown after a failed write, so nothing may follow it
        // on this connection.
        t->layer = kRdpLayerClosed;
        return -1;
    }
    return int64_t(length);
}

namespace {

// Delivers the PDU at the head of the read-ahead buffer in place when it lies there whole (and the
// receive stream holds nothing, whose bytes would come first): 1 when delivered, 0 when the copying
// path is to run, -1 when the callback failed.
int32_t deliverInPlace(rdpTransport** place, bool* bytesArrived)
{
    rdpTransport* t = *place;
    // The first test covers a callback that calls in again while its own PDU is still in the
    // buffer.
    if (t->viewOut || ws_position(t->receiveStream) != 0) return 0;
    const uint32_t held = t->readAheadEnd - t->readAheadStart;
    uint32_t headerSize = 0;
    const uint32_t length =
        rdp_transport_pdu_length(t->readAhead->data + t->readAheadStart, held, &headerSize);
    if (held < headerSize || length == 0 || held < length) return 0;
    if (bytesArrived) *bytesArrived = true;
    // Both stay alive through the callback even when it replaces (and frees) this transport.
    YSmartPtr<wStream> bytes = t->readAhead;
    YSmartPtr<wStream> view = t->viewStream;
    view->initWithBuffer(bytes->data + t->readAheadStart, length, false);
    // Moved on before the callback, so that reads made inside it begin behind this PDU.
    t->readAheadStart += length;
    t->viewOut = true;
    const int32_t result = t->receiveCallback ? t->receiveCallback(t, view.get(), t->receiveExtra) : 0;
    // Only the pointers are compared, since t may have been freed by now. When it is still in
    // place, the view is emptied because the next refill overwrites the bytes it pointed at.
    if (*place == t) {
        t->viewOut = false;
        view->initWithBuffer(nullptr, 0, false);
    } else {
        YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "transport reallocated");
    }
    return result < 0 ? -1 : 1;
}

} // namespace

int32_t transport_check_fds(rdpTransport** place, bool* bytesArrived)
{
    rdpTransport* t = *place;
    if (t->receiveEventSignalled) {
        ResetEvent(t->receiveEvent);
        t->receiveEventSignalled = false;
    }
    // One PDU delivered in place ends the call. Others may still be in the read-ahead buffer, so
    // the caller has to come back without waiting for the socket.
    if (const int32_t inPlace = deliverInPlace(place, bytesArrived); inPlace != 0)
        return inPlace < 0 ? -1 : 0;
    const int64_t polled = rdp_transport_poll_pdu(t);
    if (polled < 0) return -1;
    if (polled > 0 && bytesArrived) *bytesArrived = true;
    for (;;) {
        wStream* s = t->receiveStream;
        const uint64_t held = ws_position(s);
        // Normally ends the loop after a delivery, as the fresh stream is empty unless the
        // callback put bytes into it.
        if (held == 0) return 0;
        uint32_t headerSize = 0;
        const uint32_t length = rdp_transport_pdu_length(s->data, held, &headerSize);
        if (held < headerSize) return 0;
        if (length == 0) {
            YLog(kRdpTransportTag, nullptr, kYLogLevelDebug,
                 "transport_check_fds: protocol error, not a TPKT or Fast Path header.\n");
            wpl_HexDump(s->data, held);
            return -1;
        }
        // The rest has not arrived; the part held stays in the receive stream for the next call.
        if (held < length) return 0;
        wStream* fresh = rdp_transport_take_stream(t);
        if (!fresh) return -1;
        // Replaced before the callback, so that a callback which receives more does not write into
        // the PDU it is reading.
        t->receiveStream = fresh;
        ws_set_length(s, length);
        ws_to_start(s);
        const int32_t result = t->receiveCallback ? t->receiveCallback(t, s, t->receiveExtra) : 0;
        // After a replacement t must not be touched; the loop goes on with the new transport and
        // its own receive stream.
        if (*place == t) {
            rdp_transport_give_stream(t, s);
        } else {
            YLog(kRdpTransportTag, nullptr, kYLogLevelDebug, "transport reallocated");
            t = *place;
        }
        if (result < 0) return -1;
    }
}

int32_t rdp_transport_set_blocking(rdpTransport* t, bool blocking)
{
    t->blocking = blocking;
    return 0;
}

double rdp_transport_wait_slice(double seconds)
{
    // A test's clock does not move with real time: it is looked at again every tenth of a second.
    return YMonotonicClockIsReplaced() ? std::min(seconds, 0.1) : seconds;
}

YResult rdp_transport_wait(rdpTransport* t, double seconds)
{
    // Bytes in the read-ahead buffer no longer show on the socket, and waiting there could stall
    // although a PDU is at hand.
    if (t->readAheadStart != t->readAheadEnd) return 0;
    YInputStream* input = layerInput(t);
    return input ? input->waitForBytes(seconds) : -1;
}

// Appends one handle and returns the new count, or 0 with the count unchanged when the event has
// no wait object. The array needs a free place.
uint32_t rdp_transport_add_wait_handle(rdpTransport* t, void** handles, uint32_t* count)
{
    void* object = GetEventWaitObject(t->receiveEvent);
    if (!object) return 0;
    handles[(*count)++] = object;
    return *count;
}

YSmartPtr<YInputStream> rdp_transport_input(rdpTransport* t)
{
    // The raw stream under any TLS, not the plaintext one that layerInput picks.
    return t->input;
}

YSmartPtr<YOutputStream> rdp_transport_output(rdpTransport* t)
{
    return t->output;
}

// The caller owns the stream until it gives it back. It comes rewound but with its old bytes, so
// only the position tells what is valid.
wStream* rdp_transport_take_stream(rdpTransport* t)
{
    if (t->receivePoolCount == 0) return newStream(kRdpTransportStreamSize);
    wStream* s = t->receivePool[--t->receivePoolCount];
    ws_to_start(s);
    return s;
}

// Takes over the stream in either case: it is pooled for reuse, or released when the pool cannot
// grow.
void rdp_transport_give_stream(rdpTransport* t, wStream* s)
{
    if (t->receivePoolCount == t->receivePoolCapacity && !growPool(t)) {
        freeStream(s);
        return;
    }
    t->receivePool[t->receivePoolCount++] = s;
}
