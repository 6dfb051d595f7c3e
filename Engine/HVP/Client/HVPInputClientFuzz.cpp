// Hands arbitrary bytes to the input client as one channel message, first as they come and then
// again once the client has started (so both the ServerCaps and the Error decoder are reached in
// either state): every field read must stay within the message.
#include "Engine/HVP/Client/HVPInputClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<HVPInputClient> input = YMake<HVPInputClient>();
    input->handleMessage(size ? data : nullptr, size);
    // ServerCaps with its flag: the client has started.
    const uint8_t caps[] = {0x00, 0x02, 0x10, 0x02};
    input->handleMessage(caps, sizeof caps);
    input->handleMessage(size ? data : nullptr, size);
    input->serverShortcuts();
    return 0;
}
