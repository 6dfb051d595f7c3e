// Media type records from the network: the decoder must end with a result, never overread.

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    if (decoder->setData(data, size) < 0) return 0;
    YSmartPtr<YMediaType> type = YMake<YMediaType>();
    if (type->decodeWithDecoder(decoder.get()) == 0) {
        type->frameSize();
        type->description();
    }
    return 0;
}
