// The RPC context, its virtual connection, and the sending side: signed requests and the PDUs of
// the bind, written to the IN channel under its lock.

#include "RDP/gateway/RpcContext.h"

#include "RDP/gateway/RtsConnect.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kRpcContextTag = "rpc";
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
    client->calls->object.fnFree = freeCall;
    client->fragment.resize(kRpcDefaultFragment);
    return client;
}

void clientDestroy(RpcClient* client)
{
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

} // namespace

rdpRpcContext* rpc_context_create(rdpTransport* transport, rdpClientSettings* settings)
{
    if (!settings) return nullptr;
    auto* rpc = new rdpRpcContext;
    rpc->transport = transport;
    rpc->settings = settings;
    rpc->client = clientCreate();
    rpc->virtualConnection = rpc->client ? rpc_virtual_connection_create(rpc) : nullptr;
    if (!rpc->virtualConnection) {
        rpc_context_destroy(rpc);
        return nullptr;
    }
    return rpc;
}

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
    if (signature == 0 || rpc->maxTransmitFragment <= framing) return 0;
    // A stub that ends on a multiple of 4 needs no pad.
    return (rpc->maxTransmitFragment - framing) & ~size_t(3);
}

int64_t rpc_write(rdpRpcContext* rpc, const uint8_t* stub, size_t length, uint16_t opnum)
{
    uint32_t signature = 0;
    if (!querySignatureSize(rpc, &signature)) return -1;
    const size_t offset = kRpcRequestHeaderLength + length;
    const size_t pad = (4 - offset % 4) % 4;
    const size_t trailerEnd = offset + pad + kRpcSecurityTrailerLength;
    const size_t fragLength = trailerEnd + signature;
    if (fragLength > 0xFFFF) return -1;

    const uint32_t callId = rpc->nextCallId++;
    if (!rpc_client_add_call(rpc->client, callId, opnum)) return -1;
    if (opnum == 8) rpc->pipeCallId = callId;

    std::vector<uint8_t> pdu(fragLength, 0);
    rpcCommonHeader header;
    header.ptype = kRpcPtypeRequest;
    header.pfcFlags = kRpcPfcFirstFrag | kRpcPfcLastFrag;
    std::memcpy(header.packedDrep, rpc->dataRepresentation, 4);
    header.fragLength = uint16_t(fragLength);
    header.authLength = uint16_t(signature);
    header.callId = callId;
    rpc_header_write(pdu.data(), header);
    rpcContextPut32(&pdu[16], uint32_t(length));
    rpcContextPut16(&pdu[20], 0);
    rpcContextPut16(&pdu[22], opnum);
    if (length) std::memcpy(&pdu[kRpcRequestHeaderLength], stub, length);
    uint8_t* trailer = &pdu[offset + pad];
    trailer[0] = kRpcContextAuthTypeNtlm;
    trailer[1] = kRpcContextAuthLevelPrivacy;
    trailer[2] = uint8_t(pad);

    std::vector<uint8_t> token(signature, 0);
    SecBuffer buffers[2] = {{ULONG(trailerEnd), SECBUFFER_DATA, pdu.data()},
                            {ULONG(signature), SECBUFFER_TOKEN, token.data()}};
    SecBufferDesc message{0, 2, buffers};
    const SECURITY_STATUS status =
        rpc->ntlm->table->EncryptMessage(&rpc->ntlm->context, 0, &message, rpc->sendSequence++);
    if (status != SEC_E_OK) {
        YLog(kRpcContextTag, nullptr, kYLogLevelDebug, "EncryptMessage status: 0x%08X\n", unsigned(status));
        return -1;
    }
    std::memcpy(&pdu[trailerEnd], token.data(), signature);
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
    rpcCommonHeader header;
    if (rpc_header_read(pdu, length, &header)) {
        if (rpcCall* call = rpc_client_find_call(client, header.callId)) call->callState = kRpcCallSent;
        if (header.ptype == kRpcPtypeRequest) {
            in->bytesSent += int32_t(length);
            in->senderAvailableWindow -= int32_t(length);
        }
    }
    return true;
}
