// Fuzzes the server redirection packet reader on an exactly sized buffer, alone and in both of
// its PDU forms through the share layer.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpRedirection.h"
#include "RDP/core/RdpShare.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    rdpRedirection record;
    rdp_redirection_read(&record, s.get());

    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    if (!rdp_context_new(instance.get())) return 0;
    rdpCore* core = instance->context->core;
    std::vector<uint8_t> again(data, data + size);
    s->initWithBuffer(again.data(), again.size(), false);
    rdp_redirection_enhanced(core, s.get());
    core->settings->useStandardSecurity = size > 0 && (data[0] & 1);
    std::vector<uint8_t> pdu(data, data + size);
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    rdp_incoming_pdu(core, s.get());
    rdp_context_free(instance.get());
    return 0;
}
