// Fuzzes the RPC and RTS PDU readers: the bytes as a PDU whose stub is located (it must lie
// inside the bytes), collected, looked up and matched against every known signature, and as one
// command sized and read.

#include "RDP/gateway/RpcStub.h"
#include "RDP/gateway/RtsPdu.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 17) return 0;
    rpcCommonHeader header;
    rpc_header_read(data, size, &header);
    rtsSignature signature;
    if (rts_signature_collect(&signature, data, size)) rts_signature_lookup(signature, nullptr);
    for (const rtsSignatureEntry* e = kRtsSignatureTable; e->id; ++e)
        rts_signature_matches(e->signature, data, size);

    size_t stubOffset = 0, stubLength = 0;
    if (rpc_stub_locate(data, size, &stubOffset, &stubLength) && stubOffset + stubLength > size)
        __builtin_trap();

    rts_command_body_size(data, size);
    if (size >= 4) {
        uint32_t a = 0, b = 0;
        rtsCookie cookie;
        std::vector<uint8_t> address;
        rts_u32_command_read(data + 4, size - 4, &a);
        rts_flow_control_ack_command_read(data + 4, size - 4, &a, &b, &cookie);
        rts_cookie_command_read(data + 4, size - 4, &cookie);
        rts_padding_command_read(data + 4, size - 4, &a);
        rts_client_address_command_read(data + 4, size - 4, &a, &address);
    }
    return 0;
}
