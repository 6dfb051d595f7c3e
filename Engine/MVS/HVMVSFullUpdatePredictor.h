#pragma once
// What a full MVS update predicts each block from: the last DCT block's luma coefficients,
// chroma DCs and tile record (a repeat copies them, a new block codes its DCs as differences),
// the mask block's two colours and the solid block's colour. Each full update starts anew.

#include <cstdint>

struct HVMVSTileRecord;

class HVMVSFullUpdatePredictor {
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kBlack = 0xFF000000u;

    // No DCT block yet; white on the background for masks, black for solids.
    void reset(uint32_t background);

    uint32_t foreground() const { return foreground_; }
    uint32_t background() const { return background_; }
    void setMaskColors(uint32_t foreground, uint32_t background);
    uint32_t solid() const { return solid_; }
    void setSolid(uint32_t color) { solid_ = color; }

    // The last DCT block's record, null before the first.
    const HVMVSTileRecord* lastRecord() const { return lastRecord_; }
    const int16_t* lastLuma() const { return lastLuma_; }
    int16_t lastCbDC() const { return lastCbDC_; }
    int16_t lastCrDC() const { return lastCrDC_; }
    // The block just decoded (64 luma coefficients by frequency) is the one the next predicts from.
    void remember(const int16_t* luma, int16_t cbDC, int16_t crDC, const HVMVSTileRecord* record);

private:
    int16_t lastLuma_[64] = {};
    int16_t lastCbDC_ = 0;
    int16_t lastCrDC_ = 0;
    const HVMVSTileRecord* lastRecord_ = nullptr;
    uint32_t foreground_ = 0;
    uint32_t background_ = 0;
    uint32_t solid_ = 0;
};
