// Window lists from the network (the HVP video channel).

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YSampleWindowList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    if (decoder->setData(data, size) < 0) return 0;
    YSmartPtr<YSampleWindowList> list = YMake<YSampleWindowList>();
    if (list->decodeWithDecoder(decoder.get()) == 0) {
        YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
        list->encodeWithEncoder(encoder.get());
    }
    return 0;
}
