// A server's first bytes read as its key-exchange offer and named as a refusal: no input may
// crash or overread.

#include "ZoduDideruz/SSH/YSSHAlgorithms.h"
#include "ZoduDideruz/SSH/YSSHServerOffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const std::optional<YSSHServerOffer> offer = YSSHServerOffer::parse(data, size))
        (void)YSSHAlgorithms::refusal(*offer);
    return 0;
}
