// The RTS side of the virtual connection: its set-up, the flow-control acknowledgements, and the
// RTS PDUs the proxy sends after the bind (window updates, pings and the OUT channel recycling).

#include "RDP/gateway/RtsConnect.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gateway/HttpResponse.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"

namespace {

constexpr const char* kRtsConnectTag = "rts";
constexpr double kRtsReplacementTimeout = 10.0;
constexpr uint32_t kRtsConnA3 = 0x10000003;
constexpr uint32_t kRtsConnC2 = 0x40000002;
constexpr uint32_t kRtsOutR1A2 = 0x00100002;
constexpr uint32_t kRtsOutR2A6 = 0x00200006;
constexpr uint32_t kRtsOutR2B3 = 0x00400003;
constexpr uint32_t kRtsPing = 0x00010004;
constexpr uint32_t kRtsFlowControlAck = 0x00010005;
constexpr uint32_t kRtsFlowControlAckWithDestination = 0x00010006;
// The PDUs the client handles after the bind, tried in this order; the first that matches names
// the PDU (several recycling PDUs share one signature).
constexpr uint32_t kRtsHandledPdus[] = {kRtsFlowControlAck, kRtsFlowControlAckWithDestination, kRtsPing,
                                        kRtsOutR1A2, kRtsOutR2A6, kRtsOutR2B3};

void rtsLog(const char* text)
{
    YLog(kRtsConnectTag, nullptr, kYLogLevelDebug, "%s", text);
}

uint32_t rtsConnectGet32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

// The table ends at an entry with id 0. Only the first entry with the wanted id is tried, and an
// id missing from the table matches nothing.
bool rtsIs(uint32_t id, const uint8_t* pdu, size_t length)
{
    for (const rtsSignatureEntry* e = kRtsSignatureTable; e->id; ++e)
        if (e->id == id) return rts_signature_matches(e->signature, pdu, length);
    return false;
}

bool writeRts(RpcChannel* channel, const std::vector<uint8_t>& pdu)
{
    return rpc_channel_write(channel, pdu.data(), pdu.size());
}

bool newCookie(rtsCookie* cookie)
{
    return YRandom::fillRandomBytes(cookie->bytes, sizeof cookie->bytes) == 0;
}

rdpInstance* instanceOf(rdpRpcContext* rpc)
{
    return rpc->settings ? rpc->settings->owner : nullptr;
}

// The OUT channel's answer to its request: 200 opens it; 401 and 503 become the last error.
YResult readOutAnswer(rdpRpcContext* rpc, RpcOutChannel* out)
{
    // A channel without a reader is treated like one whose answer could not be read.
    YSmartPtr<HttpResponse> response = out->reader ? http_response_read(out->reader.get()) : nullptr;
    if (!response) {
        rtsLog("null response");
        return -1;
    }
    if (response->statusCode == 200) return 0;
    YLog(kRtsConnectTag, nullptr, kYLogLevelDebug, "rts_connect error! Status Code: %d\n", int(response->statusCode));
    rdpInstance* instance = instanceOf(rpc);
    // Only a 503 also passes on the server's reason phrase, when it sent one. Other statuses apart
    // from 200 and 401 are just logged and fail.
    if (instance && response->statusCode == 503) {
        rdp_instance_set_last_error(instance, 0x10002);
        if (response->reasonPhrase) rdp_instance_set_last_error_text(instance, response->reasonPhrase.get());
    }
    if (instance && response->statusCode == 401) rdp_instance_set_last_error(instance, 0x10001);
    return -1;
}

// The next set-up PDU, which must be `id`: the PDU, or null with `result` set.
rpcPdu* expectPdu(rdpRpcContext* rpc, uint32_t id, const char* unexpected, YResult* result)
{
    // Stays -1 unless the wait reports a more precise failure, which then reaches the caller of
    // rts_connect through `result`.
    YResult failure = -1;
    rpcPdu* pdu = rpc_client_wait_pdu(rpc->client, rpc, &failure);
    if (!pdu) {
        *result = failure;
        return nullptr;
    }
    // The signature fixes which commands the PDU holds and in what order, which is what lets
    // connectSequence read values at fixed offsets.
    if (!rtsIs(id, pdu->stream.data(), pdu->stream.size())) {
        rtsLog(unexpected);
        *result = -1;
        return nullptr;
    }
    return pdu;
}

// The order is part of the protocol: OUT request and CONN/A1, IN request and CONN/B1, then the OUT
// channel's HTTP answer, and only then the two RTS PDUs that follow it. The connection state is
// advanced before each wait. A failure returns at once and leaves the state where it stopped; both
// channels are marked opened only at the very end.
YResult connectSequence(rdpRpcContext* rpc, double timeout)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    RpcOutChannel* out = connection->defaultOutChannel.get();
    RpcInChannel* in = connection->defaultInChannel.get();
    connection->state = kVirtualConnectionInitial;
    const YResult opened = rpc_out_connect_http(out, rpc, false, timeout);
    if (opened < 0) {
        rtsLog("rpc_out_connect_http error");
        // Passed on unchanged so that the caller can tell a TCP or TLS failure from the plain -1
        // of the later steps.
        return opened;
    }
    // This creates the virtual connection's cookie, which CONN/B1 repeats to tie the IN channel to
    // the same connection, so it has to come before CONN/B1.
    if (!rpc_send_CONN_A1_pdu(rpc)) {
        rtsLog("rpc_send_CONN_A1_pdu error");
        return -1;
    }
    if (!rpc_in_connect_http(in, rpc, timeout)) {
        rtsLog("rpc_in_connect_http error!");
        return -1;
    }
    if (!rpc_send_CONN_B1_pdu(rpc)) {
        rtsLog("rpc_send_CONN_B1_pdu error!");
        return -1;
    }
    connection->state = kVirtualConnectionOutChannelWait;
    // The HTTP answer comes ahead of the RTS PDUs on the same stream, so it must be consumed
    // before the first expectPdu.
    if (readOutAnswer(rpc, out) < 0) return -1;
    connection->state = kVirtualConnectionWaitA3;
    YResult result = 0;
    rpcPdu* pdu = expectPdu(rpc, kRtsConnA3, "Unexpected RTS PDU: Expected CONN/A3\n", &result);
    if (!pdu) return result;
    // The 20-byte RTS header and the 4-byte command type put the value at 24.
    in->connectionTimeout = int32_t(rtsConnectGet32(&pdu->stream[24]));
    connection->state = kVirtualConnectionWaitC2;
    pdu = expectPdu(rpc, kRtsConnC2, "Unexpected RTS PDU: Expected CONN/C2\n", &result);
    if (!pdu) return result;
    // A version command of 8 bytes comes first, so the window's value is at 32 and the timeout's
    // at 40. This timeout replaces the one from CONN/A3.
    in->peerReceiveWindow = rtsConnectGet32(&pdu->stream[32]);
    in->connectionTimeout = int32_t(rtsConnectGet32(&pdu->stream[40]));
    // Done only after the last value has been read from the PDU.
    rpc_client_reset_pdu(rpc->client);
    in->state = kRpcChannelOpened;
    // OUT_R1/A2 is accepted only in this state, so recycling cannot begin before the set-up has
    // finished.
    out->state = kRpcChannelOpened;
    connection->state = kVirtualConnectionOpened;
    return 0;
}

// OUT_R1/A2: a successor channel is connected as a replacement and told which channel it
// replaces.
YResult startRecycling(rdpRpcContext* rpc)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    RpcOutChannel* old = connection->defaultOutChannel.get();
    rtsLog("Receiving OUT R1/A2 RTS PDU");
    rtsLog("CONNECTING NON-DEFAULT CHANNEL");
    // The successor is kept beside the default channel, which stays in its place throughout this
    // function.
    connection->nonDefaultOutChannel = rpc_out_channel_create(rpc);
    RpcOutChannel* successor = connection->nonDefaultOutChannel.get();
    if (!successor || rpc_out_connect_http(successor, rpc, true, kRtsReplacementTimeout) < 0) {
        rtsLog("rpc_out_channel_replacement_connect failure");
        return -1;
    }
    old->state = kRpcChannelOutR1A3Sent;
    rtsLog("Sending OUT_R1/A3 RTS PDU");
    // OUT_R1/A3 goes out on the successor and carries both channel cookies, old before new; the
    // window announced is the old channel's.
    if (!writeRts(successor, rts_out_r1_a3_pdu(connection->cookie, old->cookie, successor->cookie, old->receiveWindow))) {
        rtsLog("rts_send_OUT_R1/A3_pdu failure");
        return -1;
    }
    successor->state = kRpcChannelOutR1A3Sent;
    return 1;
}

// OUT_R2/A6: the successor is confirmed on both channels and its HTTP answer read.
YResult confirmSuccessor(rdpRpcContext* rpc)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    RpcOutChannel* successor = connection->nonDefaultOutChannel.get();
    rtsLog("Receiving OUT R2/A6 RTS PDU");
    rtsLog("Sending OUT_R2/C1 RTS PDU");
    // The successor gets OUT_R2/C1, the last part of its announced 120-byte body, while OUT_R2/A7
    // travels on the IN channel and names the successor by its cookie.
    if (!successor || !writeRts(successor, rts_out_r2_c1_pdu())) {
        rtsLog("rts_send_OUT_R2_C1_pdu failure");
        return -1;
    }
    rtsLog("Sending OUT_R2/A7 RTS PDU");
    if (!writeRts(connection->defaultInChannel.get(), rts_out_r2_a7_pdu(successor->cookie))) {
        rtsLog("rts_send_OUT_R2_A7_pdu failure");
        return -1;
    }
    YSmartPtr<HttpResponse> response = successor->reader ? http_response_read(successor->reader.get()) : nullptr;
    if (!response) {
        rtsLog("null response");
        // Not reported as an error, but neither channel's state moves, so a following OUT_R2/B3
        // would be refused by dispatch.
        return 0;
    }
    if (response->statusCode != 200) {
        YLog(kRtsConnectTag, nullptr, kYLogLevelDebug, "rts_connect error! Status Code: %d\n", int(response->statusCode));
        return 0;
    }
    successor->state = kRpcChannelOutR2A6Handled;
    connection->defaultOutChannel->state = kRpcChannelOutR2A6Handled;
    return 1;
}

// Gives 0 for a window update, 1 for an answered ping or a completed recycling step, and -1 for an
// unknown id or a step out of turn. The default OUT channel's state enforces the order: opened,
// OUT_R1/A3 sent, OUT_R2/A6 handled, recycled.
YResult dispatch(rdpRpcContext* rpc, uint32_t id, const uint8_t* pdu)
{
    RpcInChannel* in = rpc->virtualConnection->defaultInChannel.get();
    RpcOutChannel* out = rpc->virtualConnection->defaultOutChannel.get();
    switch (id) {
    case kRtsFlowControlAck:
        // The window counts from what the peer had received, so bytes still on their way are taken
        // off: window 65536, received 4096 and sent 8192 leave 61440. Unsigned arithmetic keeps
        // this right when the byte counters wrap.
        in->senderAvailableWindow = int32_t(rtsConnectGet32(pdu + 28) + rtsConnectGet32(pdu + 24) - uint32_t(in->bytesSent));
        return 0;
    case kRtsFlowControlAckWithDestination:
        // The destination command in front shifts both values by 8 bytes.
        in->senderAvailableWindow = int32_t(rtsConnectGet32(pdu + 36) + rtsConnectGet32(pdu + 32) - uint32_t(in->bytesSent));
        return 0;
    case kRtsPing:
        return writeRts(in, rts_ping_pdu()) ? 1 : -1;
    case kRtsOutR1A2:
        return out->state == kRpcChannelOpened ? startRecycling(rpc) : -1;
    case kRtsOutR2A6:
        return out->state == kRpcChannelOutR1A3Sent ? confirmSuccessor(rpc) : -1;
    case kRtsOutR2B3:
        if (out->state != kRpcChannelOutR2A6Handled) return -1;
        rtsLog("Receiving OUT R2/B3 RTS PDU");
        out->state = kRpcChannelRecycled;
        return 1;
    default:
        return -1;
    }
}

} // namespace

YResult rts_connect(rdpRpcContext* rpc, double timeout)
{
    return connectSequence(rpc, timeout);
}

// Draws a new cookie for the virtual connection on each call; if that fails, nothing is sent.
bool rpc_send_CONN_A1_pdu(rdpRpcContext* rpc)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    RpcOutChannel* out = connection->defaultOutChannel.get();
    return newCookie(&connection->cookie) &&
           writeRts(out, rts_conn_a1_pdu(connection->cookie, out->cookie, out->receiveWindow));
}

// The connection cookie must already be set by rpc_send_CONN_A1_pdu. The IN channel's cookie and
// the association group id are drawn here, and both must succeed before anything is written.
bool rpc_send_CONN_B1_pdu(rdpRpcContext* rpc)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    RpcInChannel* in = connection->defaultInChannel.get();
    return newCookie(&in->cookie) && newCookie(&connection->associationGroupId) &&
           writeRts(in, rts_conn_b1_pdu(connection->cookie, in->cookie, rpc->channelLifetime, rpc->keepAliveInterval,
                                        connection->associationGroupId));
}

bool rts_send_flow_ack(rdpRpcContext* rpc)
{
    RpcOutChannel* out = rpc->virtualConnection->defaultOutChannel.get();
    out->receiverAvailableWindow = out->availableWindowAdvertised;
    // The acknowledgement is about the OUT channel, named by its cookie, but travels on the IN
    // channel, the one that carries client data.
    return writeRts(rpc->virtualConnection->defaultInChannel.get(),
                    rts_flow_ack_pdu(out->bytesReceived, out->availableWindowAdvertised, out->cookie));
}

YResult rts_dispatch_unsolicited(rdpRpcContext* rpc, const uint8_t* pdu, size_t length)
{
    rtsSignature signature;
    // Collected up front but used only for the error report; the choice of handler rests on rtsIs.
    const bool collected = rts_signature_collect(&signature, pdu, length);
    uint32_t id = 0;
    // Once an id is set the later candidates are skipped, so the order of the array decides
    // between PDUs with the same signature.
    for (uint32_t candidate : kRtsHandledPdus)
        if (!id && rtsIs(candidate, pdu, length)) id = candidate;
    const YResult result = id ? dispatch(rpc, id, pdu) : -1;
    if (result < 0) {
        // A PDU that is not handled here may still be a known one, so the full signature table is
        // asked for its id to make the log line useful.
        if (!id && collected) id = rts_signature_lookup(signature, nullptr);
        YLog(kRtsConnectTag, nullptr, kYLogLevelDebug, "error parsing RTS PDU with signature id: 0x%08X", unsigned(id));
        if (collected) rts_signature_dump(signature);
    }
    return result;
}
