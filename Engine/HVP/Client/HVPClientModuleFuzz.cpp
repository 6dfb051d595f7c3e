// Feeds arbitrary channel bytes to a channel client's message cutter, in pieces whose sizes the
// first byte chooses: every message must be handed over within the bytes received, and a broken
// length must stop the channel, never read past the buffer.
#include "Engine/HVP/Client/HVPClientModule.h"

#include <cstddef>
#include <cstdint>

namespace {

class HVPClientModuleFuzzChannel : public HVPClientModule {
public:
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override
    {
        uint8_t sum = 0;
        for (uint64_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
        return sum == 0xFF ? kYResultFail : kYResultOK;
    }
    void channelOpened(HVPTransportDest*, uint64_t, int64_t) override {}
    void channelClosed() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t piece = size_t(data[0] % 16) + 1;
    YSmartPtr<HVPClientModuleFuzzChannel> module = YMake<HVPClientModuleFuzzChannel>();
    for (size_t at = 1; at < size; at += piece) module->transportData(1, data + at, at + piece <= size ? piece : size - at);
    return 0;
}
