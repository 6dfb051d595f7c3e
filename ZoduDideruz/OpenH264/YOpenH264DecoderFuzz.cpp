// H.264 access units from the network (the HVP video channel): the AVCC rewrite and the decode
// behind it. The first byte chooses the framing, the rest is the access unit.

#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <cstddef>
#include <cstdint>

namespace {

YSmartPtr<YOpenH264Decoder> openH264FuzzDecoder(int32_t format)
{
    auto decoder = YMake<YOpenH264Decoder>();
    auto type = YMutableMediaType::videoType(format);
    type->setIntAttribute(kYMediaAttributeWidth, 64);
    type->setIntAttribute(kYMediaAttributeHeight, 48);
    decoder->setOutputType(YMediaType::videoType(kYMediaFormatNV12).get());
    decoder->setInputType(type.get());
    return decoder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YSmartPtr<YOpenH264Decoder> annexB = openH264FuzzDecoder(kYMediaFormatH264);
    static YSmartPtr<YOpenH264Decoder> avcc = openH264FuzzDecoder(kYMediaFormatAVCC);
    if (size < 1) return 0;
    YOpenH264Decoder* decoder = (data[0] & 1) ? avcc.get() : annexB.get();
    YSmartPtr<YMediaSample> unit = YMediaSample::sampleWithBytes(nullptr, data + 1, size - 1, 0, nullptr, 0.0);
    decoder->putSample(unit.get());
    decoder->pullSample();
    return 0;
}
