// H.264 from the network (the HVP video channel, the RDP graphics pipeline) and the parameter
// sets of media types that arrive from the remote side: the Annex B splitter with the SPS patch,
// the avcC reader and writer, and the avcC and hvcC readers of the format descriptions with the
// SPS readers behind them.

#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"
#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"
#include "ZoduDideruz/Media/YMediaHelpersApple.h"
#include "ZoduDideruz/Media/YMediaTypeConverter.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YSmartPtr<YAnnexB2AVCCConverter> converter = YAnnexB2AVCCConverter::create();
    bool changed = false;
    converter->convertToArray(data, size, 64, 48, true, &changed);
    std::vector<uint8_t> sps(data, data + size);
    YAnnexB2AVCCConverter::patchSPS(sps.data(), sps.size());
    YSmartPtr<YData> record = YData::dataWithBytes(data, size);
    uint8_t lengthSize = 0;
    YSmartPtr<YData> annexB = YMediaTypeConverter::annexBFromAVCC(record.get(), &lengthSize);
    if (annexB)
        YMediaTypeConverter::avccFromAnnexB(static_cast<const uint8_t*>(annexB->bytes()), annexB->length(), lengthSize);
    YMediaTypeConverter::avccFromAnnexB(data, size, 4);
    YMediaHelpersApple::formatDescriptionFromAVCC(record.get());
    YMediaHelpersApple::formatDescriptionFromHVCC(record.get());
    return 0;
}
