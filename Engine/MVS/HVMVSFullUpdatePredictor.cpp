/*
 * Keeps what one block leaves for the next: luma, chroma DCs, record and colours. A reset puts all
 * of it back to a fixed start, apart from the caller's background.
 */
#include "Engine/MVS/HVMVSFullUpdatePredictor.h"

#include <cstring>

void HVMVSFullUpdatePredictor::reset(uint32_t background)
{
    std::memset(lastLuma_, 0, sizeof lastLuma_);
    lastCbDC_ = lastCrDC_ = 0;
    lastRecord_ = nullptr;
    foreground_ = kWhite;
    background_ = background;
    solid_ = kBlack;
}

void HVMVSFullUpdatePredictor::setMaskColors(uint32_t foreground, uint32_t background)
{
    foreground_ = foreground;
    background_ = background;
}

void HVMVSFullUpdatePredictor::remember(const int16_t* luma, int16_t cbDC, int16_t crDC,
                                        const HVMVSTileRecord* record)
{
    std::memcpy(lastLuma_, luma, sizeof lastLuma_);
    lastCbDC_ = cbDC;
    lastCrDC_ = crDC;
    // Only the pointer is kept, so the record must outlive its use here.
    lastRecord_ = record;
}
