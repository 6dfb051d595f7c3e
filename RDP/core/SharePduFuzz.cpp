// Fuzzes the share layer's receive path on an exactly sized buffer: a server PDU (slow path or
// fast path) with the MCS, share control and data headers, compressed bodies and the small server
// PDUs; with the first byte's low bit set, sealed PDUs are opened under fixed RC4 keys (or FIPS
// keys with the second bit); and the Save Session Info reader on its own.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInfo.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void withKeys(rdpCore* core, uint32_t method)
{
    rdpClientSettings* settings = core->settings;
    settings->useStandardSecurity = true;
    settings->encryptionMethod = method;
    std::free(settings->serverRandomBytes);
    settings->serverRandomBytes = static_cast<uint8_t*>(std::calloc(1, 32));
    settings->serverRandomSize = 32;
    uint8_t clientRandom[32] = {1, 2, 3};
    if (rdp_security_establish_keys(clientRandom, core)) rdp_security_start_ciphers(core);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    if (!rdp_context_new(instance.get())) return 0;
    rdpCore* core = instance->context->core;
    if (data[0] & 1) withKeys(core, (data[0] & 2) ? kEncryptionMethodFips : kEncryptionMethod128Bit);
    std::vector<uint8_t> bytes(data + 1, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    rdp_incoming_pdu(core, s.get());
    std::vector<uint8_t> again(data + 1, data + size);
    s->initWithBuffer(again.data(), again.size(), false);
    info_take_save_session(core, s.get());
    rdp_context_free(instance.get());
    return 0;
}
