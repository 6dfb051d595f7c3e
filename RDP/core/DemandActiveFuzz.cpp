// Fuzzes the Demand Active reader on an exactly sized buffer: the whole PDU with its MCS and share
// control headers, then the same bytes as a bare capability set list.

#include "RDP/core/RdpCapabilities.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    if (!rdp_context_new(instance.get())) return 0;
    rdpCore* core = instance->context->core;
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    caps_take_demand_active(core, s.get());
    std::vector<uint8_t> sets(data + 1, data + size);
    s->initWithBuffer(sets.data(), sets.size(), false);
    caps_take_sets(s.get(), core->settings, data[0]);
    rdp_context_free(instance.get());
    return 0;
}
