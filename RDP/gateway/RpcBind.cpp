// The bind of the RPC layer: bind with the NTLM negotiate token, the bind acknowledgement with the
// challenge (and the gateway's fragment sizes), auth3 with the authenticate token. The context
// that results signs every request.

#include "RDP/gateway/RpcContext.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRpcBindTag = "rpcbind";
constexpr uint32_t kRpcBindCallId = 2;
constexpr size_t kRpcBindBodyLength = 116;
constexpr size_t kRpcAuth3BodyLength = 24;
// The TsProxy interface 44e265dd-7daf-42cd-8560-3cdb6e7a2729 version 1.3, NDR
// 8a885d04-1ceb-11c9-9fe8-08002b104860 version 2 and bind-time feature negotiation
// 6cb71c2c-9812-4540-0300-000000000000 version 1, in their wire order.
constexpr uint8_t kRpcBindTsProxy[20] = {0xDD, 0x65, 0xE2, 0x44, 0xAF, 0x7D, 0xCD, 0x42, 0x85, 0x60,
                                         0x3C, 0xDB, 0x6E, 0x7A, 0x27, 0x29, 0x01, 0x00, 0x03, 0x00};
constexpr uint8_t kRpcBindNdr[20] = {0x04, 0x5D, 0x88, 0x8A, 0xEB, 0x1C, 0xC9, 0x11, 0x9F, 0xE8,
                                     0x08, 0x00, 0x2B, 0x10, 0x48, 0x60, 0x02, 0x00, 0x00, 0x00};
constexpr uint8_t kRpcBindFeatureNegotiation[20] = {0x2C, 0x1C, 0xB7, 0x6C, 0x12, 0x98, 0x40, 0x45, 0x03, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

void bindLog(const char* text)
{
    YLog(kRpcBindTag, nullptr, kYLogLevelDebug, "%s", text);
}

void rpcBindPut16(uint8_t* p, uint16_t v)
{
    ws_detail::store(p, v, std::endian::little);
}

// The common header and the security trailer around a body of `bodyLength` bytes and the token.
std::vector<uint8_t> framedPdu(const rdpRpcContext* rpc, uint8_t ptype, uint8_t flags, size_t bodyLength,
                               const SecBuffer& token)
{
    std::vector<uint8_t> pdu(bodyLength + 8 + token.cbBuffer, 0);
    rpcCommonHeader header;
    header.ptype = ptype;
    header.pfcFlags = flags;
    std::memcpy(header.packedDrep, rpc->dataRepresentation, 4);
    header.fragLength = uint16_t(pdu.size());
    header.authLength = uint16_t(token.cbBuffer);
    header.callId = kRpcBindCallId;
    rpc_header_write(pdu.data(), header);
    rpcBindPut16(&pdu[16], rpc->maxTransmitFragment);
    rpcBindPut16(&pdu[18], rpc->maxReceiveFragment);
    pdu[bodyLength] = 0x0A; // NTLM
    pdu[bodyLength + 1] = 5; // packet privacy
    if (token.cbBuffer) std::memcpy(&pdu[bodyLength + 8], token.pvBuffer, token.cbBuffer);
    return pdu;
}

void putContext(uint8_t* p, uint16_t id, const uint8_t* transfer)
{
    rpcBindPut16(p, id);
    p[2] = 1;
    std::memcpy(p + 4, kRpcBindTsProxy, 20);
    std::memcpy(p + 24, transfer, 20);
}

bool sendBind(rdpRpcContext* rpc)
{
    const SecBuffer& token = rpc->ntlm->outputBuffer;
    if (token.cbBuffer > 0xFFFF - kRpcBindBodyLength - 8) return false;
    std::vector<uint8_t> pdu =
        framedPdu(rpc, kRpcPtypeBind, kRpcPfcFirstFrag | kRpcPfcLastFrag | kRpcPfcPendingCancel | kRpcPfcConcMpx,
                  kRpcBindBodyLength, token);
    pdu[24] = 2; // presentation contexts
    putContext(&pdu[28], 0, kRpcBindNdr);
    putContext(&pdu[72], 1, kRpcBindFeatureNegotiation);
    return rpc_client_add_call(rpc->client, kRpcBindCallId, 0) &&
           rpc_client_send_pdu(rpc->client, rpc, pdu.data(), pdu.size());
}

bool sendAuth3(rdpRpcContext* rpc)
{
    const SecBuffer& token = rpc->ntlm->outputBuffer;
    if (token.cbBuffer == 0 || token.cbBuffer > 0xFFFF - kRpcAuth3BodyLength - 8) return false;
    std::vector<uint8_t> pdu =
        framedPdu(rpc, kRpcPtypeAuth3, kRpcPfcFirstFrag | kRpcPfcLastFrag | kRpcPfcConcMpx, kRpcAuth3BodyLength, token);
    return rpc_client_add_call(rpc->client, kRpcBindCallId, 0) &&
           rpc_client_send_pdu(rpc->client, rpc, pdu.data(), pdu.size());
}

bool startBind(rdpRpcContext* rpc)
{
    if (rpc->ntlm) {
        gateway_ntlm_release(rpc->ntlm);
        std::free(rpc->ntlm);
    }
    rpc->ntlm = static_cast<rdpGatewayNtlm*>(std::calloc(1, sizeof(rdpGatewayNtlm)));
    if (!rpc->ntlm) return false;
    const rdpClientSettings* s = rpc->settings;
    if (!gateway_ntlm_setup(rpc->ntlm, false, s->tsgUsername, s->tsgDomain, s->tsgPassword, nullptr) ||
        !gateway_ntlm_set_target(rpc->ntlm, nullptr, s->tsgHost))
        return false;
    gateway_ntlm_step(rpc->ntlm);
    return rpc->ntlm->outputBuffer.cbBuffer > 0;
}

// The acknowledgement's fragment sizes and challenge; the authenticate token is then made.
bool readBindAck(rdpRpcContext* rpc, const rpcPdu* pdu)
{
    rpcCommonHeader header;
    const std::vector<uint8_t>& bytes = pdu->stream;
    if (!rpc_header_read(bytes.data(), bytes.size(), &header) || header.ptype != kRpcPtypeBindAck ||
        header.fragLength > bytes.size() || bytes.size() < 20 || header.authLength == 0)
        return false;
    rpc->maxReceiveFragment = ws_detail::load16(&bytes[16], std::endian::little);
    rpc->maxTransmitFragment = ws_detail::load16(&bytes[18], std::endian::little);
    void* token = std::malloc(header.authLength);
    if (!token) return false;
    std::memcpy(token, &bytes[header.fragLength - header.authLength], header.authLength);
    rpc->ntlm->inputBuffers[0].pvBuffer = token;
    rpc->ntlm->inputBuffers[0].cbBuffer = header.authLength;
    gateway_ntlm_step(rpc->ntlm);
    return rpc->ntlm->outputBuffer.cbBuffer > 0;
}

} // namespace

YResult rpc_secure_bind(rdpRpcContext* rpc)
{
    while (true) {
        switch (rpc->state) {
        case kRpcStateConnected:
            if (!startBind(rpc) || !sendBind(rpc)) {
                bindLog("rpc_secure_bind: error sending bind pdu!\n");
                return -1;
            }
            rpc->state = kRpcStateBindSent;
            break;
        case kRpcStateBindSent: {
            rpcPdu* pdu = rpc_client_wait_pdu(rpc->client, rpc);
            if (!pdu || !readBindAck(rpc, pdu)) {
                bindLog("rpc_secure_bind: error receiving bind ack pdu!\n");
                return -1;
            }
            rpc_client_reset_pdu(rpc->client);
            if (!sendAuth3(rpc)) {
                bindLog("rpc_secure_bind: error sending rpc_auth_3 pdu!\n");
                return -1;
            }
            rpc->state = kRpcStateBound;
            break;
        }
        case kRpcStateBound:
            return 0;
        default:
            YLog(kRpcBindTag, nullptr, kYLogLevelDebug, "rpc_secure_bind: invalid state: %d\n", int(rpc->state));
            return -1;
        }
    }
}
