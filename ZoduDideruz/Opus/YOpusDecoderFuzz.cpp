// Opus packets from the network (the HVP sound channel and the RDP audio channels).

#include "ZoduDideruz/Opus/YOpusDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and kept for the whole process, so decoder state carries over from one input to
    // the next.
    static YSmartPtr<YOpusDecoder> decoder = [] {
        auto made = YMake<YOpusDecoder>();
        auto type = YMutableMediaType::audioType(kYMediaFormatOpus);
        type->setIntAttribute(kYMediaAttributeSampleRate, 48000);
        type->setIntAttribute(kYMediaAttributeChannels, 2);
        made->setInputType(type.get());
        return made;
    }();
    YSmartPtr<YMediaSample> packet = YMediaSample::sampleWithBytes(nullptr, data, size, 0, nullptr, -1.0);
    decoder->putSample(packet.get());
    // Empties the slot, so that no decoded sample is carried into the next run. An empty input is
    // refused by putSample and leaves nothing to pull.
    decoder->pullSample();
    return 0;
}
