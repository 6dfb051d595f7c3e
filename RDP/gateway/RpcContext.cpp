// The RPC context, its virtual connection, and the sending side: signed requests and the PDUs of
// the bind, written to the IN channel under its lock.

#include "RDP/gateway/RpcContext.h"

#include "RDP/gateway/RtsConnect.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Builds and frees the RPC context and carries requests from a stub to the IN channel. rpc_connect
// sets up the channels and then binds; after that rpc_append_request numbers, registers, frames
// and encrypts a request, and rpc_client_send_pdu writes the bytes, marks the calls sent and
// charges the send window. The call list is shared with the receiving side, which removes records
// once they are answered. The IN channel's lock has to be held from signing to sending, as
// rpc_write does.
constexpr const char* kRpcContextTag = "rpc";
// This and the next value go into the security trailer: NTLM, with the stub encrypted as well as
// signed.
constexpr uint8_t kRpcContextAuthTypeNtlm = 0x0A;
constexpr uint8_t kRpcContextAuthLevelPrivacy = 5;

void freeCall(void* item)
{
    std::free(item);
}

void rpcContextPut16(uint8_t* p, uint16_t v)
{
    ws_detail::store(p, v, std::endian::little);
}

void rpcContextPut32(uint8_t* p, uint32_t v)
{
    ws_detail::store(p, v, std::endian::little);
}

RpcClient* clientCreate()
{
    auto* client = new RpcClient;
    client->calls = ArrayList_New(TRUE);
    if (!client->calls) {
        delete client;
        return nullptr;
    }
    // Records come from malloc in rpc_client_add_call, so they have to be released with free.
    client->calls->object.fnFree = freeCall;
    client->fragment.resize(kRpcDefaultFragment);
    return client;
}

void clientDestroy(RpcClient* client)
{
    // A failed clientCreate leaves the context without a client, and rpc_context_destroy still
    // comes through here.
    if (!client) return;
    ArrayList_Free(client->calls);
    delete client;
}

bool querySignatureSize(rdpRpcContext* rpc, uint32_t* size)
{
    SecPkgContext_Sizes sizes{};
    if (!rpc->ntlm || !rpc->ntlm->table ||
        rpc->ntlm->table->QueryContextAttributes(&rpc->ntlm->context, SECPKG_ATTR_SIZES, &sizes) != SEC_E_OK) {
        YLog(kRpcContextTag, nullptr, kYLogLevelDebug, "QueryContextAttributes SECPKG_ATTR_SIZES failure\n");
        return false;
    }
    *size = sizes.cbMaxSignature;
    return true;
}

void putRequestHeader(const rdpRpcContext* rpc, uint8_t* pdu, uint16_t fragLength, uint16_t authLength,
                      uint32_t callId, uint32_t stubLength, uint16_t opnum)
{
    rpcCommonHeader header;
    header.ptype = kRpcPtypeRequest;
    // Each request is a single fragment, so it is first and last at once.
    header.pfcFlags = kRpcPfcFirstFrag | kRpcPfcLastFrag;
    std::memcpy(header.packedDrep, rpc->dataRepresentation, 4);
    header.fragLength = fragLength;
    header.authLength = authLength;
    header.callId = callId;
    rpc_header_write(pdu, header);
    // The hint counts the stub only, without pad, trailer or signature.
    rpcContextPut32(pdu + 16, stubLength);
    rpcContextPut16(pdu + 20, 0);
    rpcContextPut16(pdu + 22, opnum);
}

} // namespace

rdpRpcContext* rpc_context_create(rdpTransport* transport, rdpClientSettings* settings)
{
    if (!settings) return nullptr;
    auto* rpc = new rdpRpcContext;
    rpc->transport = transport;
    rpc->settings = settings;
    rpc->client = clientCreate();
    // Without a client no connection is tried, so the one check below covers both failures.
    rpc->virtualConnection = rpc->client ? rpc_virtual_connection_create(rpc) : nullptr;
    if (!rpc->virtualConnection) {
        rpc_context_destroy(rpc);
        return nullptr;
    }
    return rpc;
}

// Frees the NTLM context, the virtual connection and the client, each of which may be missing
// after a failed create; settings, transport and tunnel are not released here.
void rpc_context_destroy(rdpRpcContext* rpc)
{
    if (!rpc) return;
    if (rpc->ntlm) {
        gateway_ntlm_release(rpc->ntlm);
        std::free(rpc->ntlm);
    }
    rpc_virtual_connection_destroy(rpc->virtualConnection);
    clientDestroy(rpc->client);
    delete rpc;
}

rdpRpcVirtualConnection* rpc_virtual_connection_create(rdpRpcContext* rpc)
{
    auto* connection = new rdpRpcVirtualConnection;
    connection->defaultInChannel = rpc_in_channel_create(rpc);
    connection->defaultOutChannel = rpc_out_channel_create(rpc);
    // Deleting the connection also drops its reference to a channel that did succeed, as the
    // fields are smart pointers.
    if (!connection->defaultInChannel || !connection->defaultOutChannel) {
        delete connection;
        return nullptr;
    }
    return connection;
}

void rpc_virtual_connection_destroy(rdpRpcVirtualConnection* connection)
{
    delete connection;
}

YResult rpc_connect(rdpRpcContext* rpc, double timeout)
{
    // Zero or less keeps the current wait time, 30 seconds by default, but is still passed to
    // rts_connect as given.
    if (timeout > 0) rpc->waitTimeout = timeout;
    const YResult result = rts_connect(rpc, timeout);
    if (result < 0) {
        YLog(kRpcContextTag, nullptr, kYLogLevelDebug, "rts_connect error!\n");
        return result;
    }
    rpc->state = kRpcStateConnected;
    if (rpc_secure_bind(rpc) < 0) {
        YLog(kRpcContextTag, nullptr, kYLogLevelDebug, "rpc_secure_bind error!\n");
        return -1;
    }
    return result;
}

size_t rpc_request_stub_capacity(const rdpRpcContext* rpc)
{
    const uint32_t signature = rpc->ntlm ? rpc->ntlm->contextSizes.cbMaxSignature : 0;
    const size_t framing = kRpcRequestHeaderLength + kRpcSecurityTrailerLength + signature;
    // The comparison keeps the unsigned subtraction below from wrapping. With a 16-byte signature
    // the framing is 24 + 8 + 16 = 48, so 4088 allows 4040 stub bytes.
    if (signature == 0 || rpc->maxTransmitFragment <= framing) return 0;
    // A stub that ends on a multiple of 4 needs no pad.
    return (rpc->maxTransmitFragment - framing) & ~size_t(3);
}

bool rpc_append_request(rdpRpcContext* rpc, std::vector<uint8_t>& pdus, const uint8_t* head, size_t headLength,
                        const uint8_t* body, size_t bodyLength, uint16_t opnum)
{
    uint32_t signature = 0;
    if (!querySignatureSize(rpc, &signature)) return false;
    const size_t length = headLength + bodyLength;
    const size_t offset = kRpcRequestHeaderLength + length;
    // Aligns the trailer to 4 bytes: a 10-byte stub ends at 34 and gets 2 bytes of pad, the
    // trailer ends at 44, and a 16-byte signature makes the fragment 60 bytes.
    const size_t pad = (4 - offset % 4) % 4;
    const size_t trailerEnd = offset + pad + kRpcSecurityTrailerLength;
    const size_t fragLength = trailerEnd + signature;
    // The header's length field has 16 bits. The smaller limit of maxTransmitFragment is not
    // tested here; rpc_request_stub_capacity gives it.
    if (fragLength > 0xFFFF) return false;

    const uint32_t callId = rpc->nextCallId++;
    if (!rpc_client_add_call(rpc->client, callId, opnum)) return false;
    // The receiving side recognises the pipe's responses, and with them the end of the tunnel, by
    // this id.
    if (opnum == 8) rpc->pipeCallId = callId;

    const size_t start = pdus.size();
    pdus.resize(start + fragLength, 0);
    // Taken after the resize, which may move the buffer. The zero fill covers the pad and the
    // trailer bytes not set below.
    uint8_t* pdu = pdus.data() + start;
    putRequestHeader(rpc, pdu, uint16_t(fragLength), uint16_t(signature), callId, uint32_t(length), opnum);
    if (headLength) std::memcpy(pdu + kRpcRequestHeaderLength, head, headLength);
    if (bodyLength) std::memcpy(pdu + kRpcRequestHeaderLength + headLength, body, bodyLength);
    uint8_t* trailer = pdu + offset + pad;
    trailer[0] = kRpcContextAuthTypeNtlm;
    trailer[1] = kRpcContextAuthLevelPrivacy;
    trailer[2] = uint8_t(pad);

    // The signature goes straight behind the trailer it covers.
    SecBuffer buffers[2] = {{ULONG(trailerEnd), SECBUFFER_DATA, pdu}, {ULONG(signature), SECBUFFER_TOKEN, pdu + trailerEnd}};
    // Header and trailer must be complete by now, as both lie in the data buffer handed to
    // EncryptMessage.
    SecBufferDesc message{0, 2, buffers};
    const SECURITY_STATUS status =
        rpc->ntlm->table->EncryptMessage(&rpc->ntlm->context, 0, &message, rpc->sendSequence++);
    if (status != SEC_E_OK) {
        YLog(kRpcContextTag, nullptr, kYLogLevelDebug, "EncryptMessage status: 0x%08X\n", unsigned(status));
        pdus.resize(start);
        return false;
    }
    return true;
}

int64_t rpc_write(rdpRpcContext* rpc, const uint8_t* stub, size_t length, uint16_t opnum)
{
    std::vector<uint8_t> pdu;
    // Under the IN channel's lock the sequence numbers go out in the order they were signed in.
    std::lock_guard<std::recursive_mutex> hold(rpc->virtualConnection->defaultInChannel->lock);
    if (!rpc_append_request(rpc, pdu, stub, length, nullptr, 0, opnum)) return -1;
    // Takes the same lock again, which works because the mutex is recursive.
    if (!rpc_client_send_pdu(rpc->client, rpc, pdu.data(), pdu.size())) return -1;
    return int64_t(length);
}

bool rpc_client_add_call(RpcClient* client, uint32_t callId, uint32_t opnum)
{
    auto* call = static_cast<rpcCall*>(std::malloc(sizeof(rpcCall)));
    if (!call) return false;
    *call = {callId, opnum, kRpcCallCreated};
    ArrayList_Add(client->calls, call);
    return true;
}

// The pointer is good only until the receiving side retires the call and frees the record. For
// duplicate ids the first one is returned.
rpcCall* rpc_client_find_call(RpcClient* client, uint32_t callId)
{
    rpcCall* found = nullptr;
    ArrayList_Lock(client->calls);
    for (int32_t i = 0, n = ArrayList_Count(client->calls); i < n && !found; ++i) {
        auto* call = static_cast<rpcCall*>(ArrayList_GetItem(client->calls, i));
        if (call->callId == callId) found = call;
    }
    ArrayList_Unlock(client->calls);
    return found;
}

bool rpc_client_send_pdu(RpcClient* client, rdpRpcContext* rpc, const uint8_t* pdu, size_t length)
{
    RpcInChannel* in = rpc->virtualConnection->defaultInChannel.get();
    std::lock_guard<std::recursive_mutex> hold(in->lock);
    if (!rpc_channel_write(in, pdu, length)) return false;
    // The bytes may hold several PDUs one behind the other.
    rpcCommonHeader header;
    for (size_t at = 0; at < length && rpc_header_read(pdu + at, length - at, &header);) {
        const size_t fragment = std::min<size_t>(header.fragLength, length - at);
        // A PDU without a registered call has gone out all the same and changes no record.
        if (rpcCall* call = rpc_client_find_call(client, header.callId)) call->callState = kRpcCallSent;
        // Other PDU types are not charged; a request of 60 bytes raises bytesSent and lowers the
        // window by 60.
        if (header.ptype == kRpcPtypeRequest) {
            in->bytesSent += int32_t(fragment);
            in->senderAvailableWindow -= int32_t(fragment);
        }
        at += fragment;
    }
    return true;
}
