// The receiving side of the RPC layer: fragments read from the OUT channel without waiting,
// sorted by their type, response stubs reassembled into one PDU, the OUT channel's receive window
// acknowledged, and the OUT channel swapped for its successor once the proxy recycled it.

#include "RDP/gateway/RpcContext.h"

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gateway/RpcStub.h"
#include "RDP/gateway/RtsConnect.h"
#include "RDP/gateway/Tsg.h"
#include "RDP/encoding/HexDump.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <cstring>

namespace {

// Turns the bytes of the default OUT channel into one PDU at a time, held in client->pdu and
// announced by pduReady. rpc_client_wait_pdu and rpc_client_poll_pdu both drive
// rpc_client_frag_read, which gathers a fragment and passes it to rpc_recv_pdu_fragment until a
// PDU is ready or the channel runs dry. Progress survives between calls: a partial fragment in
// fragment and fragmentFilled, a partial stub in pdu.stream, stubCallId and stubFragmentCount. A
// ready PDU has to be released with rpc_client_reset_pdu before reading can go on.
constexpr const char* kRpcClientTag = "RpcClient";
constexpr size_t kRpcClientReturnValueLength = 4;

uint32_t rpcClientGet32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

double rpcClientNow()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

// Forgets an answered call and ignores an id that has no record. A pointer got earlier from
// rpc_client_find_call for this id dangles afterwards.
void retireCall(RpcClient* client, uint32_t callId)
{
    // RemoveAt takes the list's lock itself, so the search runs under it and the removal after.
    rpcCall* found = nullptr;
    int32_t index = -1;
    ArrayList_Lock(client->calls);
    for (int32_t i = 0, n = ArrayList_Count(client->calls); i < n && !found; ++i) {
        auto* call = static_cast<rpcCall*>(ArrayList_GetItem(client->calls, i));
        if (call->callId == callId) {
            found = call;
            index = i;
        }
    }
    ArrayList_Unlock(client->calls);
    if (!found) return;
    ArrayList_RemoveAt(client->calls, index);
    std::free(found);
}

void deliverWhole(RpcClient* client, const uint8_t* fragment, size_t length, uint32_t callId)
{
    client->pdu.stream.assign(fragment, fragment + length);
    // Flags 0 marks a whole PDU with its header, so rpc_client_reset_pdu leaves the call's record
    // alone.
    client->pdu.flags = 0;
    client->pdu.callId = callId;
    client->pduReady = true;
}

// Counts a response fragment against the OUT channel's window; the fragment that takes the free
// window below half of it sends the acknowledgement.
bool accountReceived(rdpRpcContext* rpc, uint16_t fragLength)
{
    RpcOutChannel* out = rpc->virtualConnection->defaultOutChannel.get();
    out->bytesReceived += fragLength;
    out->receiverAvailableWindow = out->receiverAvailableWindow > fragLength ? out->receiverAvailableWindow - fragLength : 0;
    // Exactly half is still enough: 32768 left of 65536 sends nothing, 32767 does.
    if (out->receiverAvailableWindow >= out->receiveWindow / 2) return true;
    return rts_send_flow_ack(rpc);
}

void pipeEnded(rdpRpcContext* rpc)
{
    YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "the gateway asked to terminate the tunnel");
    rdpInstance* instance = rpc->settings ? rpc->settings->owner : nullptr;
    if (instance && instance->context && instance->context->core)
        instance->context->core->result.disconnectRequested = true;
    if (rpc->tsg) tsg_set_state(rpc->tsg, kTsgTunnelClosing);
}

YResult receiveResponse(RpcClient* client, rdpRpcContext* rpc, const uint8_t* fragment, size_t length,
                        const rpcCommonHeader& header)
{
    // Counted before the stub is looked at, so dropped return values use up the window like
    // delivered data.
    if (!accountReceived(rpc, header.fragLength)) return -1;
    size_t offset = 0, stubLength = 0;
    if (!rpc_stub_locate(fragment, length, &offset, &stubLength)) {
        YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "rpc_recv_pdu_fragment: expected stub\n");
        return -1;
    }
    // A lone four-byte stub is a call's return value and is not delivered; inside a reassembly the
    // same length is ordinary data, hence the check on the count.
    if (stubLength == kRpcClientReturnValueLength && client->stubFragmentCount == 0) {
        if (header.callId == rpc->pipeCallId && (header.pfcFlags & kRpcPfcLastFrag)) pipeEnded(rpc);
        // The pipe's record outlives a return value without the last-fragment flag; other calls
        // are finished by theirs.
        if (header.callId != rpc->pipeCallId || (header.pfcFlags & kRpcPfcLastFrag)) retireCall(client, header.callId);
        return 0;
    }
    if (client->stubFragmentCount == 0) {
        client->stubCallId = header.callId;
        client->pdu.stream.clear();
    }
    if (client->stubCallId != header.callId) {
        // Another call's fragment would mix two answers into one stub.
        YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "invalid call_id: actual: %d, expected: %d, frag_count: %d\n",
             int(client->stubCallId), int(header.callId), int(client->stubFragmentCount));
        return -1;
    }
    // Checked before the insert, so the stream stays within 16 MiB however many fragments the
    // gateway sends.
    if (client->pdu.stream.size() + stubLength > kRpcMaximumStub) return -1;
    client->pdu.stream.insert(client->pdu.stream.end(), fragment + offset, fragment + offset + stubLength);
    ++client->stubFragmentCount;
    // Bytes 16 to 19 hold the allocation hint, which decides the end here instead of the
    // last-fragment flag. The stub is complete with the first fragment whose hint equals its own
    // stub length.
    if (rpcClientGet32(fragment + 16) != stubLength) return 0;
    client->pdu.flags = 1;
    client->pdu.callId = client->stubCallId;
    client->stubCallId = 0;
    client->stubFragmentCount = 0;
    client->pduReady = true;
    return 0;
}

YResult receiveRts(RpcClient* client, rdpRpcContext* rpc, const uint8_t* fragment, size_t length,
                   const rpcCommonHeader& header)
{
    // kRpcStateBound is 5, so until the bind is done RTS PDUs go whole to the waiting caller;
    // afterwards they are handled here and no PDU becomes ready.
    if (rpc->state <= 4) {
        deliverWhole(client, fragment, length, header.callId);
        return 0;
    }
    if (rpc->virtualConnection->state <= kVirtualConnectionWaitC2)
        YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "warning: unhandled RTS PDU\n");
    return rts_dispatch_unsolicited(rpc, fragment, length) < 0 ? -1 : 0;
}

// After the proxy's last PDU on the recycled channel its successor takes over.
void finishReplacement(rdpRpcContext* rpc)
{
    rdpRpcVirtualConnection* connection = rpc->virtualConnection;
    // Without both a recycled channel and a successor, reading stays on the current channel.
    if (connection->defaultOutChannel->state != kRpcChannelRecycled || !connection->nonDefaultOutChannel) return;
    connection->defaultOutChannel = connection->nonDefaultOutChannel;
    connection->nonDefaultOutChannel = nullptr;
    connection->defaultOutChannel->state = kRpcChannelOpened;
    connection->state = kVirtualConnectionOutChannelWait;
}

// Reads towards a whole fragment: 1 when it is in, 0 when the channel has nothing more now.
YResult readFragment(RpcClient* client, RpcOutChannel* out, size_t wanted, const char* failure)
{
    // The wanted size is the total fill level, not the bytes to add, so a call after a partial
    // read picks up at fragmentFilled.
    while (client->fragmentFilled < wanted) {
        const int64_t got = rpc_channel_read(out, client->fragment.data() + client->fragmentFilled,
                                             wanted - client->fragmentFilled);
        if (got < 0) {
            YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "%s", failure);
            return -1;
        }
        if (got == 0) return 0;
        client->fragmentFilled += size_t(got);
    }
    return 1;
}

} // namespace

YResult rpc_client_frag_read(RpcClient* client, rdpRpcContext* rpc)
{
    if (client->pduReady) return -1;
    while (!client->pduReady) {
        // Fetched anew on each pass because finishReplacement may have swapped the channel; the
        // smart pointer keeps the one being read alive during the pass.
        YSmartPtr<RpcOutChannel> out = rpc->virtualConnection->defaultOutChannel;
        if (client->fragment.size() < rpc->maxReceiveFragment) client->fragment.resize(rpc->maxReceiveFragment);
        // On resuming inside a body this step passes at once, since the header bytes are already
        // there.
        YResult step = readFragment(client, out.get(), kRpcCommonHeaderLength, "rpc_client_frag_read: error reading header\n");
        if (step <= 0) return step;
        const uint16_t fragLength = ws_detail::load16(client->fragment.data() + 8, std::endian::little);
        // The length comes from the gateway: above maxReceiveFragment the body would run past the
        // buffer, and below the common header's length the fragment could not hold its own header.
        if (fragLength > rpc->maxReceiveFragment || fragLength < kRpcCommonHeaderLength) {
            YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "rpc_client_frag_read: invalid fragment size: %d (max: %d)\n",
                 int(fragLength), int(rpc->maxReceiveFragment));
            wpl_HexDump(client->fragment.data(), client->fragmentFilled);
            return -1;
        }
        step = readFragment(client, out.get(), fragLength, "rpc_client_frag_read: error reading fragment body\n");
        if (step <= 0) return step;
        // Reset ahead of the handling so that the next fragment starts at the front; the bytes
        // themselves stay in the buffer for the call below.
        client->fragmentFilled = 0;
        if (rpc_recv_pdu_fragment(client, rpc, client->fragment.data(), fragLength) < 0) return -1;
        finishReplacement(rpc);
    }
    return 1;
}

// Returns 1 for a bind acknowledgement, 0 for an accepted response or RTS PDU and -1 for the rest;
// whether a PDU is complete shows only in pduReady.
YResult rpc_recv_pdu_fragment(RpcClient* client, rdpRpcContext* rpc, const uint8_t* fragment, size_t length)
{
    rpcCommonHeader header;
    if (!rpc_header_read(fragment, length, &header) || header.fragLength > length) {
        YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "rpc_recv_pdu_fragment: invalid header\n");
        return -1;
    }
    switch (header.ptype) {
    case kRpcPtypeBindAck:
        deliverWhole(client, fragment, header.fragLength, header.callId);
        return 1;
    case kRpcPtypeRts:
        return receiveRts(client, rpc, fragment, header.fragLength, header);
    case kRpcPtypeResponse:
        return receiveResponse(client, rpc, fragment, header.fragLength, header);
    case kRpcPtypeFault:
        // The status occupies bytes 24 to 27; a fault too short to hold it is reported as 0.
        rpc_recv_fault_pdu(rpc, header.fragLength >= 28 ? rpcClientGet32(fragment + 24) : 0);
        return -1;
    default:
        YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "Unexpected RPC PDU type: %d\n", int(header.ptype));
        return -1;
    }
}

void rpc_client_reset_pdu(RpcClient* client)
{
    // A response's call is answered once its stub was taken; the pipe's goes on.
    if (client->pduReady && client->pdu.flags == 1) {
        rpcCall* call = rpc_client_find_call(client, client->pdu.callId);
        // The record may be missing. Opnum 8 is the pipe's request, whose call goes on receiving
        // responses.
        if (call && call->opnum != 8) retireCall(client, client->pdu.callId);
    }
    client->pdu.flags = 0;
    client->pdu.callId = 0;
    client->pdu.stream.clear();
    client->pduReady = false;
}

rpcPdu* rpc_client_wait_pdu(RpcClient* client, rdpRpcContext* rpc, YResult* failure)
{
    if (client->pduReady) rpc_client_reset_pdu(client);
    // Fixed on entry: fragments that arrive without completing a PDU do not extend it.
    const double deadline = rpcClientNow() + rpc->waitTimeout;
    while (true) {
        const YResult read = rpc_client_frag_read(client, rpc);
        if (read < 0) {
            if (failure) *failure = -1;
            return nullptr;
        }
        if (client->pduReady) return &client->pdu;
        // An outcome of the wait other than a time-out goes round again, and the next read finds
        // the data or the error.
        const double left = deadline - rpcClientNow();
        if (left <= 0 ||
            rpc_channel_wait(rpc->virtualConnection->defaultOutChannel.get(), left) == kYResultTimeout) {
            YLog(kRpcClientTag, nullptr, kYLogLevelDebug, "no PDU from the gateway within %.0f s", rpc->waitTimeout);
            if (failure) *failure = kYResultTimeout;
            return nullptr;
        }
    }
}

YResult rpc_client_poll_pdu(RpcClient* client, rdpRpcContext* rpc, rpcPdu** pdu)
{
    // The first poll drops whatever an earlier wait left behind. After that a ready PDU is
    // returned again by each poll until the caller resets it.
    if (!client->receiving) {
        rpc_client_reset_pdu(client);
        client->receiving = true;
    }
    if (!client->pduReady && rpc_client_frag_read(client, rpc) < 0) return -1;
    if (!client->pduReady) return kYResultSocketEmpty;
    *pdu = &client->pdu;
    return 0;
}
