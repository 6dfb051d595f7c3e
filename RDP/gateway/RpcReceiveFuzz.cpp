// Fuzzes what the gateway's RPC transport reads from the gateway: the bytes as a run of fragments
// sorted by the RPC client (responses reassembled, RTS PDUs dispatched, faults reported), and as
// the response stubs of the tunnel's calls.

#include "RDP/update/RdpSettings.h"
#include "RDP/gateway/RpcContext.h"
#include "RDP/gateway/Tsg.h"

#include <cstdint>

namespace {

rdpTsg* fuzzTunnel()
{
    static rdpClientSettings* settings = rdp_settings_new(nullptr);
    static YSmartPtr<rdpTsg> tsg = tsg_create(nullptr, settings);
    return tsg.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 17) return 0;
    rdpTsg* tsg = fuzzTunnel();
    rdpRpcContext* rpc = tsg->rpc;
    rpc->state = kRpcStateBound;
    rpc->pipeCallId = 9;
    rpc_client_reset_pdu(rpc->client);
    rpc->client->stubFragmentCount = 0;
    for (size_t at = 0; at + 16 <= size;) {
        const size_t length = size_t(data[at + 8] | data[at + 9] << 8);
        if (length < 16 || at + length > size) break;
        if (rpc_recv_pdu_fragment(rpc->client, rpc, data + at, length) < 0) break;
        if (rpc->client->pduReady) rpc_client_reset_pdu(rpc->client);
        at += length;
    }
    tsg_read_create_tunnel_response(tsg, data, size);
    tsg_read_authorize_tunnel_response(tsg, data, size);
    tsg_read_make_tunnel_call_response(tsg, data, size);
    return 0;
}
