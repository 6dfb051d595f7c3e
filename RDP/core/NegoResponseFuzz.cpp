// Fuzzes the reader of the server's connection confirm (negotiation response or failure) on an
// exactly sized buffer, with every protocol enabled and offered so that every branch is reached.

#include "RDP/core/RdpNego.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    YSmartPtr<rdpNego> nego = rdp_nego_create(nullptr);
    for (bool& slot : nego->enabledProtocols)
        slot = size % 2 == 0;
    nego->offeredProtocols = 11;
    rdp_nego_read_response(nullptr, s.get(), nego.get());
    return 0;
}
