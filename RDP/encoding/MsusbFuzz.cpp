// Fuzzes the USB configuration reader: the first byte is the interface count, the rest the
// request. A request read whole is written back into a buffer of exactly the announced size.

#include "RDP/encoding/Msusb.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // An exactly sized copy, so any read past the size is seen.
    std::vector<uint8_t> request(data + 1, data + size);
    MSUSB_CONFIG_DESCRIPTOR* config = msusb_msconfig_read(request.data(), uint32_t(request.size()), data[0]);
    if (!config) return 0;
    std::vector<uint8_t> answer(msusb_msconfig_write_size(config));
    int offset = 0;
    msusb_msconfig_write(config, answer.data(), &offset);
    if (size_t(offset) != answer.size()) __builtin_trap();
    msusb_msconfig_free(config);
    return 0;
}
