// Fuzzes the reassembly of static channel chunks: each record is a flags byte, a 4-byte total
// and a 1-byte length followed by that many bytes, fed to a plugin without a thread.

#include "RDP/channels/RDPSVCPlugin.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdint>
#include <cstring>

namespace {

class RDPSVCPluginFuzzPlugin : public RDPSVCPlugin {
public:
    YSmartPtr<YString> channelName() const override { return YStr("fuzz"); }
    uint32_t channelOptions() const override { return 0; }
    bool wantsThread() const override { return false; }
    void onDataReceived(wStream* stream) override
    {
        // Every delivered byte must be readable.
        for (uint64_t i = 0; i < ws_length(stream); ++i) sum += stream->data[i];
    }
    uint64_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<RDPSVCPluginFuzzPlugin> plugin = YMake<RDPSVCPluginFuzzPlugin>();
    plugin->startConnected();
    size_t at = 0;
    while (size - at >= 6) {
        const uint32_t flags = data[at];
        uint32_t total = 0;
        std::memcpy(&total, data + at + 1, 4);
        size_t length = data[at + 5];
        at += 6;
        if (length > size - at) length = size - at;
        plugin->receiveChunk(data + at, length, flags, total % (1u << 16));
        at += length;
    }
    plugin->terminate();
    return 0;
}
