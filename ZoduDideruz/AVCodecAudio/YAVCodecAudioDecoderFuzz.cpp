// AAC and MP3 packets from the network (the HVP sound channel and the RDP audio channels).

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <cstddef>
#include <cstdint>

namespace {

// Both formats run as 44100 Hz stereo; the fuzzed bytes reach the packets, not the type.
YSmartPtr<YAVCodecAudioDecoder> avFuzzDecoder(int32_t format)
{
    auto decoder = YMake<YAVCodecAudioDecoder>();
    auto type = YMutableMediaType::audioType(format);
    type->setIntAttribute(kYMediaAttributeSampleRate, 44100);
    type->setIntAttribute(kYMediaAttributeChannels, 2);
    decoder->setInputType(type.get());
    return decoder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so codec state carries over from one input to the next.
    static YSmartPtr<YAVCodecAudioDecoder> decoders[] = {avFuzzDecoder(kYMediaFormatMP4A), avFuzzDecoder(kYMediaFormatMP3)};
    if (size < 1) return 0;
    // Bit 0 of the first byte asks for a reset and bit 1 picks the decoder: 0x03 resets the MP3
    // one. The remaining bytes are the packet.
    YSmartPtr<YMediaSample> packet =
        YMediaSample::sampleWithBytes(nullptr, data + 1, size - 1, (data[0] & 1) ? kYMediaSampleDiscontinuity : 0, nullptr, -1.0);
    YAVCodecAudioDecoder* decoder = decoders[(data[0] >> 1) & 1].get();
    decoder->putSample(packet.get());
    // Without the pull, the waiting sample would grow from input to input.
    decoder->pullSample();
    return 0;
}
