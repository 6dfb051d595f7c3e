// Fuzzes the licensing reader on an exactly sized buffer: the MCS and security headers, the
// preamble and each server message (license request with its product info, blobs, certificate
// and scope list; platform challenge; error alert). Answers go to a transport without streams.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpLicense.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    if (!rdp_context_new(instance.get())) return 0;
    rdpCore* core = instance->context->core;
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    licensing_take_pdu(core->license, s.get());
    rdp_context_free(instance.get());
    return 0;
}
