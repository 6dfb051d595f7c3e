// The TS gateway tunnel over the RPC layer: its set-up, its close, the request stubs, and the
// data phase's reads of the receive pipe and writes as TsProxySendToServer calls.

#include "RDP/gateway/Tsg.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/RdpUnicode.h"
#include "RDP/gateway/TsgInputStream.h"
#include "RDP/gateway/TsgOutputStream.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// Drives a gateway tunnel from its set-up to its close. The opener registered with the transport
// creates the tunnel object, runs the calls in a fixed order and then hands out an input and an
// output stream. The order matters because the tunnel context goes into the authorisation and
// channel requests, and the channel context into the receive pipe and the data sent. Set-up waits
// for the answers it needs one by one, while the data phase polls and keeps one PDU until it is
// drained. The state records how far the tunnel came, and the close chooses its calls by it.
const YClassName rdpTsg::kClassName = "rdpTsg";

namespace {

constexpr const char* kTsgTag = "tsg";
// The answers of a close may never come from a tunnel that did not open.
constexpr double kTsgCloseWait = 5.0;

// The text goes through "%s", so a percent sign in it is not taken for a format.
void tsgLog(const char* text)
{
    YLog(kTsgTag, nullptr, kYLogLevelDebug, "%s", text);
}

// Builds a request stub field by field in little-endian order. Nothing is padded unless align4 is
// called, so the sequence of puts is the exact layout.
class TsgStub {
public:
    void put16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    // The low half goes first: 0x00020004 becomes 04 00 02 00.
    void put32(uint32_t v)
    {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    }
    void putContext(const tsgContextHandle& context) { bytes.insert(bytes.end(), context.bytes, context.bytes + 20); }
    void putUnits(const std::vector<uint16_t>& units)
    {
        for (uint16_t unit : units)
            put16(unit);
    }
    // Counts from the start of the stub. A stub of 70 bytes gets two zero bytes, one of 72 gets
    // none.
    void align4()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    std::vector<uint8_t> bytes;
};

// Appended unchanged after the built fields of the create-tunnel stub; its sizeof decides how many
// bytes are copied.
constexpr uint8_t kTsgCreateTunnelTail[60] = {
    0x8A, 0xE3, 0x13, 0x71, 0x02, 0xF4, 0x36, 0x71, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x02, 0x40, 0x28, 0x00, 0xDD, 0x65, 0xE2, 0x44, 0xAF, 0x7D, 0xCD, 0x42, 0x85, 0x60,
    0x3C, 0xDB, 0x6E, 0x7A, 0x27, 0x29, 0x01, 0x00, 0x03, 0x00, 0x04, 0x5D, 0x88, 0x8A, 0xEB,
    0x1C, 0xC9, 0x11, 0x9F, 0xE8, 0x08, 0x00, 0x2B, 0x10, 0x48, 0x60, 0x02, 0x00, 0x00, 0x00};

// The terminator is part of the result, so the counts written from its size include it: "rdp"
// gives 4 units, and an empty text gives 1.
std::vector<uint16_t> terminated(const char* text)
{
    std::vector<uint16_t> units = rdp_utf16_of(text);
    units.push_back(0);
    return units;
}

// True means that the request was written; the gateway's answer has to be awaited separately.
bool writeCall(rdpTsg* tsg, const std::vector<uint8_t>& stub, uint16_t opnum, const char* failure)
{
    if (rpc_write(tsg->rpc, stub.data(), stub.size(), opnum) >= 0) return true;
    tsgLog(failure);
    return false;
}

// The response to the last call: its stub, or false with `result` set (-2 after the time-out).
bool awaitResponse(rdpTsg* tsg, const uint8_t** stub, size_t* length, YResult* result, rpcPdu** delivered = nullptr)
{
    YResult failure = -1;
    rpcPdu* pdu = rpc_client_wait_pdu(tsg->rpc->client, tsg->rpc, &failure);
    // Without a PDU the reason given by the wait is passed on, so a time-out stays -2. A PDU too
    // short to hold a stub gives -1.
    if (!pdu || !tsg_response_stub(pdu, stub, length)) {
        *result = pdu ? -1 : failure;
        return false;
    }
    // The stub points into this PDU's stream and is not a copy, so it has to be read before the
    // PDU is reset or the next one is awaited.
    if (delivered) *delivered = pdu;
    return true;
}

YResult createTunnel(rdpTsg* tsg)
{
    tsg_set_state(tsg, kTsgInitial);
    if (!writeCall(tsg, tsg_create_tunnel_stub(), kTsProxyCreateTunnel, "TsProxyCreateTunnel: error writing request\n")) {
        tsg_set_state(tsg, kTsgFinal);
        return -1;
    }
    const uint8_t* stub = nullptr;
    size_t length = 0;
    // Stays -1 when an answer arrives but the parser refuses it; awaitResponse overwrites it only
    // when it fails itself.
    YResult result = -1;
    if (!awaitResponse(tsg, &stub, &length, &result) || !tsg_read_create_tunnel_response(tsg, stub, length)) {
        tsgLog("TsProxyCreateTunnel: error reading response\n");
        return result;
    }
    tsg_set_state(tsg, kTsgTunnelCreated);
    return 0;
}

YResult authorizeTunnel(rdpTsg* tsg)
{
    if (!writeCall(tsg, tsg_authorize_tunnel_stub(tsg->tunnelContext, tsg->machineName), kTsProxyAuthorizeTunnel,
                   "TsProxyAuthorizeTunnel: error writing request\n")) {
        // This state makes tsg_close leave out the channel call, as no channel exists yet.
        tsg_set_state(tsg, kTsgTunnelClosing);
        return -1;
    }
    const uint8_t* stub = nullptr;
    size_t length = 0;
    YResult result = -1;
    if (!awaitResponse(tsg, &stub, &length, &result) || !tsg_read_authorize_tunnel_response(tsg, stub, length)) {
        tsgLog("TsProxyAuthorizeTunnel: error reading response\n");
        return result;
    }
    tsg_set_state(tsg, kTsgTunnelAuthorized);
    return 0;
}

YResult createChannel(rdpTsg* tsg)
{
    const uint16_t port = uint16_t(tsg->target->port());
    YSmartPtr<YString> host = tsg->target->host();
    if (!writeCall(tsg, tsg_create_channel_stub(tsg->tunnelContext, terminated(YUTF8OrEmpty(host.get())), port),
                   kTsProxyCreateChannel, "TsProxyCreateChannel: error writing request\n"))
        return -1;
    const uint8_t* stub = nullptr;
    size_t length = 0;
    YResult result = -1;
    rpcPdu* pdu = nullptr;
    if (!awaitResponse(tsg, &stub, &length, &result, &pdu)) {
        tsgLog("TsProxyCreateChannel: error reading response\n");
        return result;
    }
    // The answer is identified by its call id, because the message call sent during the set-up may
    // be answered before the channel request.
    const rpcCall* call = rpc_client_find_call(tsg->rpc->client, pdu->callId);
    if (call && call->opnum == kTsProxyMakeTunnelCall) {
        // The gateway's message came first; the channel's answer follows it.
        if (!tsg_read_make_tunnel_call_response(tsg, stub, length)) {
            tsgLog("TsProxyMakeTunnelCall: error reading response\n");
            return -1;
        }
        if (!awaitResponse(tsg, &stub, &length, &result)) {
            tsgLog("TsProxyCreateChannel: error reading response\n");
            return result;
        }
    }
    // The channel context is the first 20 bytes of the answer: 19 are refused, and what follows
    // the 20 is not read.
    if (length < kTsgContextHandleLength) {
        tsgLog("TsProxyCreateChannel: error reading response\n");
        return -1;
    }
    std::memcpy(tsg->channelContext.bytes, stub, kTsgContextHandleLength);
    tsg_set_state(tsg, kTsgChannelCreated);
    return 0;
}

YResult openSequence(rdpTsg* tsg, double timeout)
{
    const YResult connected = rpc_connect(tsg->rpc, timeout);
    // The negative result is returned as it came, so the caller can still tell a time-out from
    // another failure.
    if (connected < 0) {
        tsgLog("rpc_connect failed!\n");
        return connected;
    }
    YResult result = createTunnel(tsg);
    if (result < 0) return result;
    if ((result = authorizeTunnel(tsg)) < 0) return result;
    // The message call is sent when bit 0x8 is set: capabilities of 0x1F send it, 0x17 do not. Its
    // answer is not awaited here, since the gateway may hold it back. createChannel takes it if it
    // comes first, and isPipePdu if it comes in the data phase.
    if ((tsg->serverCapabilities & kTsgServiceMessageCapability) &&
        !writeCall(tsg, tsg_make_tunnel_call_stub(tsg->tunnelContext, 1), kTsProxyMakeTunnelCall,
                   "TsProxyMakeTunnelCall: error writing request\n"))
        return -1;
    if ((result = createChannel(tsg)) < 0) return result;
    // The whole stub of this request is the 20-byte channel context. No answer is awaited, because
    // the answer is the pipe itself, whose fragments tsg_pipe_read collects.
    std::vector<uint8_t> context(tsg->channelContext.bytes, tsg->channelContext.bytes + kTsgContextHandleLength);
    if (!writeCall(tsg, context, kTsProxySetupReceivePipe, "TsProxySetupReceivePipe: error writing request\n"))
        return -1;
    tsgLog("TS Gateway Connection Success");
    return 0;
}

// A call of the close and, when asked, the wait for its answer (which is not examined).
bool closeCall(rdpTsg* tsg, const std::vector<uint8_t>& stub, uint16_t opnum, const char* writeFailure,
               const char* readFailure)
{
    if (!writeCall(tsg, stub, opnum, writeFailure)) return false;
    // A null text means that the caller does not wait, so a written request is already success.
    if (!readFailure) return true;
    if (rpc_client_wait_pdu(tsg->rpc->client, tsg->rpc)) return true;
    tsgLog(readFailure);
    return false;
}

// A PDU of the pipe is handed out; any other answer in the data phase is taken care of here.
bool isPipePdu(rdpTsg* tsg, const rpcPdu* pdu)
{
    // Both tests are needed: the flag says that the stream starts with the stub itself, and the
    // call id says that it belongs to the pipe.
    if (pdu->flags == 1 && pdu->callId == tsg->rpc->pipeCallId) return true;
    const rpcCall* call = rpc_client_find_call(tsg->rpc->client, pdu->callId);
    const uint8_t* stub = nullptr;
    size_t length = 0;
    if (call && call->opnum == kTsProxyMakeTunnelCall && tsg_response_stub(pdu, &stub, &length))
        tsg_read_make_tunnel_call_response(tsg, stub, length);
    else
        YLog(kTsgTag, nullptr, kYLogLevelDebug, "answer to call %u dropped", unsigned(pdu->callId));
    // Comes after the parsing, which reads from this PDU. A pipe PDU is not reset here;
    // tsg_pipe_read does that once it is drained.
    rpc_client_reset_pdu(tsg->rpc->client);
    return false;
}

} // namespace

// The RPC context belongs to the tunnel. It is null here when tsg_create could not make one.
rdpTsg::~rdpTsg()
{
    rpc_context_destroy(rpc);
}

// closeRpcGateway relies on this to find the tunnel behind a plain YObject.
void* rdpTsg::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void tsg_set_state(rdpTsg* tsg, int32_t state)
{
    tsg->state = state;
    YLog(kTsgTag, nullptr, kYLogLevelDebug, "tsg -> %d", int(state));
}

// Transport and settings are kept as plain pointers, so both have to outlive the tunnel. Nothing
// is sent yet; the connection starts in tsg_open.
YSmartPtr<rdpTsg> tsg_create(rdpTransport* transport, rdpClientSettings* settings)
{
    YSmartPtr<rdpTsg> tsg = YMake<rdpTsg>();
    tsg->transport = transport;
    tsg->settings = settings;
    tsg->rpc = rpc_context_create(transport, settings);
    if (!tsg->rpc) return nullptr;
    tsg->rpc->tsg = tsg.get();
    return tsg;
}

YResult tsg_open(rdpTsg* tsg, YHostEndpoint* target, double timeout)
{
    tsg->target = target;
    // Stored before the sequence starts, because authorizeTunnel sends it.
    tsg->machineName = terminated(tsg->settings->netbiosComputerName);
    if (!target) return -1;
    return openSequence(tsg, timeout);
}

YResult tsg_close(rdpTsg* tsg)
{
    tsgLog("disconnect");
    // A tunnel that never got past its initial state has nothing to close at the gateway, and that
    // counts as success.
    if (tsg->state <= kTsgInitial || tsg->closed) return 0;
    // Set before the calls, so a close that fails midway is not repeated by a later one.
    tsg->closed = true;
    // The wait can only get shorter: 20 seconds become 5, while 3 stay 3.
    tsg->rpc->waitTimeout = std::min(tsg->rpc->waitTimeout, kTsgCloseWait);
    std::vector<uint8_t> channel(tsg->channelContext.bytes, tsg->channelContext.bytes + kTsgContextHandleLength);
    std::vector<uint8_t> tunnel(tsg->tunnelContext.bytes, tsg->tunnelContext.bytes + kTsgContextHandleLength);
    // The closing state leaves out the channel call. The steps run in this order, and the first
    // one that fails ends the close with -1.
    if (tsg->state != kTsgTunnelClosing &&
        !closeCall(tsg, channel, kTsProxyCloseChannel, "TsProxyCloseChannel: error writing request\n",
                   "TsProxyCloseChannel: error reading response\n"))
        return -1;
    // Procedure 2 here stands against the 1 of the set-up. The null text sends the call without
    // waiting for an answer.
    if (!closeCall(tsg, tsg_make_tunnel_call_stub(tsg->tunnelContext, 2), kTsProxyMakeTunnelCall,
                   "TsProxyMakeTunnelCall: error writing request\n", nullptr))
        return -1;
    if (!closeCall(tsg, tunnel, kTsProxyCloseTunnel, "TsProxyCloseTunnel: error writing request\n",
                   "TsProxyCloseTunnel: error reading response\n"))
        return -1;
    return 0;
}

// Copies across PDU borders and remembers its place between calls. With a buffer of 3000 and a PDU
// of 4000 bytes, the first call returns 3000 and keeps the PDU with 1000 remaining; the next call
// starts with those 1000 before it polls again.
int64_t tsg_pipe_read(rdpTsg* tsg, uint8_t* buffer, uint64_t length)
{
    uint64_t delivered = 0;
    while (delivered < length) {
        if (!tsg->holdingPdu) {
            rpcPdu* pdu = nullptr;
            const YResult polled = rpc_client_poll_pdu(tsg->rpc->client, tsg->rpc, &pdu);
            // An empty socket is no failure: the bytes gathered so far are returned, possibly 0.
            if (polled == kYResultSocketEmpty) break;
            if (polled < 0) return -1;
            // isPipePdu has already handled and reset this PDU, so it must not be touched again.
            if (!isPipePdu(tsg, pdu)) continue;
            tsg->pipePdu = pdu;
            tsg->holdingPdu = true;
            tsg->pipeOffset = 0;
            tsg->pipeRemaining = uint32_t(pdu->stream.size());
        }
        // Never more than pipeRemaining, so the 64-bit minimum fits into 32 bits. An empty PDU
        // gives 0 and is released at once below.
        const uint32_t taken = uint32_t(std::min<uint64_t>(length - delivered, tsg->pipeRemaining));
        std::memcpy(buffer + delivered, tsg->pipePdu->stream.data() + tsg->pipeOffset, taken);
        delivered += taken;
        tsg->pipeOffset += taken;
        tsg->pipeRemaining -= taken;
        if (tsg->pipeRemaining == 0) {
            // The tunnel lets go of the PDU before the client resets it, so no stale pointer is
            // left for the next read.
            tsg->holdingPdu = false;
            tsg->pipePdu = nullptr;
            rpc_client_reset_pdu(tsg->rpc->client);
        }
    }
    return int64_t(delivered);
}

YResult tsg_wait(rdpTsg* tsg, double seconds)
{
    // Bytes of a held PDU are already in memory. Waiting on the network for them could last the
    // full time although a read would succeed now.
    if (tsg->holdingPdu) return 0;
    // The default OUT channel is looked up at each wait, as it can be replaced while the tunnel is
    // open.
    return rpc_channel_wait(tsg->rpc->virtualConnection->defaultOutChannel.get(), seconds);
}

namespace {

// A TsProxySendToServer request for one buffer, appended to the requests to send.
bool appendSendToServer(rdpTsg* tsg, std::vector<uint8_t>& pdus, const uint8_t* data, uint32_t length)
{
    uint8_t head[kTsgSendToServerHeader];
    std::memcpy(head, tsg->channelContext.bytes, kTsgContextHandleLength);
    // These three numbers are big-endian, unlike the stubs built by TsgStub. For 100 bytes of data
    // they are 104, 1 and 100, which with the 20-byte context fills the 32-byte header.
    ws_detail::store(head + 20, length + 4, std::endian::big);
    ws_detail::store(head + 24, uint32_t(1), std::endian::big);
    ws_detail::store(head + 28, length, std::endian::big);
    return rpc_append_request(tsg->rpc, pdus, head, sizeof head, data, length, kTsProxySendToServer);
}

bool sendRequests(rdpTsg* tsg, std::vector<uint8_t>& pdus)
{
    // An empty buffer counts as sent. The buffer is cleared after a failure as well, so the same
    // requests are not sent again.
    const bool sent = pdus.empty() || rpc_client_send_pdu(tsg->rpc->client, tsg->rpc, pdus.data(), pdus.size());
    pdus.clear();
    if (!sent) tsgLog("rpc_write failed!\n");
    return sent;
}

// The requests of one write go out together, in writes of about this many bytes.
constexpr size_t kTsgSendBatch = 65536;

} // namespace

int64_t TsProxySendToServer(rdpTsg* tsg, const uint8_t* data, uint32_t length)
{
    // Held over both the append and the send, because sendBuffer is shared with tsg_write.
    std::lock_guard<std::recursive_mutex> hold(tsg->rpc->virtualConnection->defaultInChannel->lock);
    if (!appendSendToServer(tsg, tsg->sendBuffer, data, length)) {
        tsgLog("rpc_write failed!\n");
        return -1;
    }
    if (!sendRequests(tsg, tsg->sendBuffer)) return -1;
    return int64_t(kTsgSendToServerHeader + length);
}

int64_t tsg_write(rdpTsg* tsg, const uint8_t* data, uint64_t length)
{
    const size_t capacity = rpc_request_stub_capacity(tsg->rpc);
    // Without this test the subtraction below could wrap around, or leave pieces of 0 bytes with
    // which the loop would never end.
    if (capacity <= kTsgSendToServerHeader) return -1;
    const size_t most = capacity - kTsgSendToServerHeader;
    // One lock for the whole write keeps the pieces of two writers from mixing in the stream. It
    // also guards the shared buffer.
    std::lock_guard<std::recursive_mutex> hold(tsg->rpc->virtualConnection->defaultInChannel->lock);
    std::vector<uint8_t>& pdus = tsg->sendBuffer;
    pdus.clear();
    for (uint64_t sent = 0; sent < length;) {
        // If a request can carry 4000 bytes of data, a write of 9000 becomes pieces of 4000, 4000
        // and 1000. A length of 0 skips the loop and returns 0.
        const uint32_t piece = uint32_t(std::min<uint64_t>(most, length - sent));
        if (!appendSendToServer(tsg, pdus, data + sent, piece)) {
            tsgLog("rpc_write failed!\n");
            pdus.clear();
            return -1;
        }
        sent += piece;
        // Sends when the batch is full or the last piece is in, so nothing stays in the buffer
        // after a successful write. When a later batch fails, earlier ones have already gone out
        // although the result is -1.
        if ((pdus.size() >= kTsgSendBatch || sent == length) && !sendRequests(tsg, pdus)) return -1;
    }
    return int64_t(length);
}

YSmartPtr<YInputStream> tsg_input_stream(rdpTsg* tsg)
{
    return YMake<TsgInputStream>(tsg);
}

YSmartPtr<YOutputStream> tsg_output_stream(rdpTsg* tsg)
{
    return YMake<TsgOutputStream>(tsg);
}

// The fields take 48 bytes and the fixed tail 60, so the stub is 108 bytes long.
std::vector<uint8_t> tsg_create_tunnel_stub()
{
    TsgStub s;
    s.put32(0x5643);
    s.put32(0x5643);
    s.put32(0x00020000);
    s.put16(0x5452);
    s.put16(0x5643);
    s.put32(0x00020004);
    s.put32(1);
    s.put16(1);
    s.put16(1);
    s.put16(0);
    s.put16(0);
    s.put32(1);
    s.put32(1);
    s.put32(1);
    s.put32(0x1F);
    s.bytes.insert(s.bytes.end(), kTsgCreateTunnelTail, kTsgCreateTunnelTail + sizeof kTsgCreateTunnelTail);
    return s.bytes;
}

// The name's unit count, terminator included, is written three times and must agree with the units
// that follow. They start at offset 64: 3 units end at 70, align4 moves that to 72, and the last
// field brings the stub to 76.
std::vector<uint8_t> tsg_authorize_tunnel_stub(const tsgContextHandle& tunnel, const std::vector<uint16_t>& name)
{
    TsgStub s;
    s.putContext(tunnel);
    s.put32(0x5152);
    s.put32(0x5152);
    s.put32(0x00020000);
    s.put32(0);
    s.put32(0x00020004);
    s.put32(uint32_t(name.size()));
    s.put32(0x00020008);
    s.put32(0);
    s.put32(uint32_t(name.size()));
    s.put32(0);
    s.put32(uint32_t(name.size()));
    s.putUnits(name);
    s.align4();
    s.put32(0);
    return s.bytes;
}

// Always 40 bytes: the context and five numbers. The caller picks the procedure, 1 in the set-up
// and 2 in the close.
std::vector<uint8_t> tsg_make_tunnel_call_stub(const tsgContextHandle& tunnel, uint32_t procedure)
{
    TsgStub s;
    s.putContext(tunnel);
    s.put32(procedure);
    s.put32(0x4752);
    s.put32(0x4752);
    s.put32(0x00020000);
    s.put32(1);
    return s.bytes;
}

std::vector<uint8_t> tsg_create_channel_stub(const tsgContextHandle& tunnel, const std::vector<uint16_t>& host,
                                             uint16_t port)
{
    TsgStub s;
    s.putContext(tunnel);
    s.put32(0x00020000);
    s.put32(1);
    s.put32(0);
    s.put16(0);
    s.put16(0);
    s.put16(3);
    s.put16(port);
    s.put32(1);
    s.put32(0x00020004);
    s.put32(uint32_t(host.size()));
    s.put32(0);
    s.put32(uint32_t(host.size()));
    s.putUnits(host);
    return s.bytes;
}

bool tsg_response_stub(const rpcPdu* pdu, const uint8_t** stub, size_t* length)
{
    // The flag marks a PDU whose stream is the stub already; otherwise the header in front has to
    // be skipped.
    if (pdu->flags == 1) {
        *stub = pdu->stream.data();
        *length = pdu->stream.size();
        return true;
    }
    // Guards the subtraction below. A PDU of exactly the header's length passes with an empty
    // stub, which the parsers then judge by its length.
    if (pdu->stream.size() < kRpcRequestHeaderLength) return false;
    *stub = pdu->stream.data() + kRpcRequestHeaderLength;
    *length = pdu->stream.size() - kRpcRequestHeaderLength;
    return true;
}

namespace {

YResult openRpcGateway(rdpTransport* transport, double timeout, rdpGatewayTunnel* tunnel)
{
    rdpClientSettings* settings = transport->settings;
    YSmartPtr<rdpTsg> tsg = tsg_create(transport, settings);
    if (!tsg) return -1;
    // Stored before the open, so the caller holds the tunnel even when the set-up fails. The
    // streams are set only after success.
    tunnel->gateway = tsg;
    YSmartPtr<YHostEndpoint> target = YHostEndpoint::endpointWithHost(
        YStr(settings->serverHost ? settings->serverHost : "").get(), int32_t(settings->port));
    const YResult result = tsg_open(tsg.get(), target.get(), timeout);
    if (result < 0) return result;
    tunnel->input = tsg_input_stream(tsg.get());
    tunnel->output = tsg_output_stream(tsg.get());
    return result;
}

// A missing gateway, or an object of another class, has nothing to close here and gives 0.
YResult closeRpcGateway(YObject* gateway)
{
    auto* tsg = gateway ? static_cast<rdpTsg*>(gateway->cast(rdpTsg::kClassName)) : nullptr;
    return tsg ? tsg_close(tsg) : 0;
}

} // namespace

// The transport reaches this gateway through these two functions, so the registration has to run
// before a connection wants the RPC transport.
void tsg_register_with_transport()
{
    rdp_transport_set_rpc_gateway(openRpcGateway, closeRpcGateway);
}
