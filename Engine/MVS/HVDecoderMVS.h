#pragma once
// The MVS tile codec of one VNC session (RFB encoding 1011): 8 by 8 tiles sent as white, copies,
// two-colour masks, solid colours, DCT blocks and cache references, with a ring of 65,000
// coefficient sets that refinements fill and both kinds of update restore from. One decoder
// lives as long as its session: it keeps a record per tile of the framebuffer, the cache and the
// quantisation tables, and writes decoded blocks straight into the layer's framebuffer while it
// holds the layer's lock for the whole update.
//
// A message is one of three updates: 0 full, 1 partial (refinement, re-copies, cache
// references), 2 quantisation tables. Every read stays inside the message: streams that run out
// go on with zero bits, so a cut message ends with the rectangle or with a code error (-1001),
// the blocks written before it staying in the framebuffer.

#include "Engine/MVS/HVMVSBitReader.h"
#include "Engine/MVS/HVMVSCoefficientCache.h"
#include "Engine/MVS/HVMVSCurrentBlock.h"
#include "Engine/MVS/HVMVSFullUpdatePredictor.h"
#include "Engine/MVS/HVMVSTables.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

class MHVPFrameBufferLayer;

// The state a tile keeps between updates (84 bytes).
struct HVMVSTileRecord {
    uint8_t cut;     // the cut its last DCT block was coded with
    int8_t luma[64]; // low bytes of that block's luma coefficients, zigzag order
    uint8_t cbCount; // 1 once a DCT block set the chroma DCs
    int8_t cbDC;
    uint8_t crCount;
    int8_t crDC;
    int32_t frame;        // the full update that last visited the tile
    int32_t copySource;   // tile its block was copied from by that update, -1 when not copied
    int16_t copyX, copyY; // framebuffer position of the copied block
};
static_assert(sizeof(HVMVSTileRecord) == 84);

class HVDecoderMVS : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kCacheSlots = HVMVSCoefficientCache::kSlots;

    HVDecoderMVS();
    ~HVDecoderMVS() override;
    void* cast(YClassName name) const override;

    // Decodes one message for the rectangle into the framebuffer of the layer (a framebuffer
    // layer, retained until the next call). 0, -1 for a framebuffer format the codec does not
    // write, -1001 for a malformed message, -5 for a layer without a framebuffer.
    YResult decode(const uint8_t* message, int64_t length, YObject* layer, int64_t x, int64_t y,
                   int64_t width, int64_t height);
    // Whether a cache index beyond what was stored fails the update (true at creation); when
    // off the block keeps the previous block's pixels and the update goes on.
    void setStrictCacheIndex(bool strict) { strictCacheIndex_ = strict; }

    // State as the tests look at it.
    const HVMVSTileRecord* tileRecord(int64_t index) const;
    int32_t cacheEntryCount() const { return cache_.entryCount(); }
    int32_t cacheWritePosition() const { return cache_.writePosition(); }
    const HVMVSCacheEntry& cacheEntry(int32_t slot) const { return cache_.entry(slot); }
    const HVMVSTables& tables() const { return tables_; }

private:
    // The rectangle of an update and the tile grid of the framebuffer.
    struct Walk {
        int64_t x, y, width, height;
        int64_t tilesPerRow, tileRows;
    };

    void setupTileCache();
    YResult quantizationUpdate(const uint8_t* message, int64_t length);
    YResult fullUpdate(const uint8_t* message, int64_t length, const Walk& walk);
    YResult PartialUpdate(const uint8_t* message, int64_t length, const Walk& walk);
    YResult restoreCacheEntry(int64_t index);
    void transformBlocks();
    void writePixels(int64_t x, int64_t y, int64_t width, int64_t height);
    // The record of the tile at the block's offset; a scratch record for tiles outside the
    // framebuffer, which no update keeps.
    HVMVSTileRecord* recordAt(const Walk& walk, int64_t bx, int64_t by, int64_t* index);

    // Full-update blocks.
    uint32_t readColor(HVMVSBitReader* data) const;
    YResult dctBlock(HVMVSBitReader* data, HVMVSTileRecord* record, uint8_t cutA, uint8_t cutB);
    YResult dctLumaAC(HVMVSBitReader* data, int32_t cut, bool* complete);
    // Partial-update blocks.
    YResult refineBlock(HVMVSBitReader* bits, const HVMVSTileRecord* record, int64_t tile, int32_t crCount,
                        int32_t cbCount);
    YResult refineChroma(HVMVSBitReader* bits, uint8_t count, int8_t dc, int32_t acCount, int16_t* block,
                         const char* message, int64_t tile);
    void recopyBlock(const HVMVSTileRecord* record, int64_t x, int64_t y);

    YSmartPtr<YObject> layer_;
    MHVPFrameBufferLayer* layerInterface_ = nullptr;
    YSmartPtr<RFBFramebuffer> framebuffer_;
    HVMVSTables tables_;
    std::vector<HVMVSTileRecord> tiles_;
    HVMVSTileRecord outsideTile_{};
    HVMVSCoefficientCache cache_;
    int32_t fullUpdateCounter_ = 0;
    HVMVSCurrentBlock block_;
    int64_t recordedWidth_ = -1;
    int64_t recordedHeight_ = -1;
    bool strictCacheIndex_ = true;
    // Per-update state of a full update.
    HVMVSFullUpdatePredictor predictor_;
};
