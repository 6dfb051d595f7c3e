// Fuzzes the CredSSP TSRequest reader on exactly sized buffers.

#include "RDP/core/RdpCredssp.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<rdpCredssp> credssp = credssp_create(nullptr, nullptr);
    credssp_read_ts_request(credssp.get(), bytes.data(), bytes.size());
    return 0;
}
