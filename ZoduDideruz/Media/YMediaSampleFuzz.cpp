// Sample records from the network (the HVP sound channel): decoded, then coded again.

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaSample.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    if (decoder->setData(data, size) < 0) return 0;
    YSmartPtr<YMediaSample> sample = YMake<YMediaSample>();
    if (sample->decodeWithDecoder(decoder.get()) == 0) {
        YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
        sample->encodeWithEncoder(encoder.get());
    }
    return 0;
}
