// Rectangle lists from the network: a remote count must never size anything by itself.

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/YSampleInfoRects.h"

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    if (decoder->setData(data, size) < 0) return 0;
    YSmartPtr<YSampleInfoRects> rects = YMake<YSampleInfoRects>();
    if (rects->decodeWithDecoder(decoder.get()) == 0) rects->description();
    return 0;
}
