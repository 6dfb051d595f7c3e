// The partial update: refinements of the tiles a full update sent coarsely (stored in the cache
// as they are finished), re-copies of blocks whose source was refined, and cache references.

#include "Engine/MVS/HVDecoderMVS.h"

#include "Engine/MVS/HVMVSCodes.h"
#include "Engine/MVS/HVMVSLogTag.h"
#include "RizuDuvadudova/YLog.h"

namespace {

// A coefficient refined from its recorded byte: moved away from zero by a step of `stepBits`,
// or, when the record holds 0, read afresh (one bit and a sign, or ExpandDC).
YResult partialUpdateRefine(HVMVSBitReader* bits, int32_t recorded, int32_t stepBits, bool oneBitFresh,
                            int16_t* value)
{
    // The recorded value is the end of its coarse step nearest zero: 8 with a step of 3 gives 11,
    // and -8 gives -11.
    if (recorded != 0) {
        int32_t step = static_cast<int32_t>(BitReadBits(bits, stepBits));
        *value = static_cast<int16_t>(recorded > 0 ? recorded + step : recorded - step);
        return kYResultOK;
    }
    if (oneBitFresh) {
        *value = 0;
        if (BitReadBits(bits, 1)) *value = BitReadBits(bits, 1) ? -1 : 1;
        return kYResultOK;
    }
    return ExpandDC(bits, value);
}

} // namespace

YResult HVDecoderMVS::PartialUpdate(const uint8_t* message, int64_t length, const Walk& walk)
{
    if (length < 3) return kYResultFBInvalidMessageFormat;
    // Capped at 64, the coefficients in a block, so a byte of 200 counts as 64.
    const int32_t crCount = message[1] > 64 ? 64 : message[1];
    const int32_t cbCount = message[2] > 64 ? 64 : message[2];
    HVMVSBitReader bits;
    HVMVSBitReaderInit(&bits, message + 3, message + length);
    for (int64_t by = 0; by < walk.height; by += 8) {
        for (int64_t bx = 0; bx < walk.width; bx += 8) {
            const int64_t x = walk.x + bx, y = walk.y + by;
            int64_t tile = 0;
            // A partial update reads the records and never changes them, so refining a tile again
            // starts from the same coarse values.
            const HVMVSTileRecord* record = recordAt(walk, bx, by, &tile);
            const uint32_t type = BitReadBits(&bits, 2);
            // Past the end the type would read as 0, and a cut message would pass as one that
            // leaves its last tiles alone.
            if (YResult result = HVMVSBitReaderCheck(&bits); result < 0) return result;
            switch (type) {
            case 0:
                break;
            case 1:
                if (YResult result = refineBlock(&bits, record, tile, crCount, cbCount); result < 0)
                    return result;
                writePixels(x, y, walk.width - bx, walk.height - by);
                break;
            case 2:
                recopyBlock(record, x, y);
                break;
            default: {
                int64_t index = int64_t(cache_.lastIndex()) + 1;
                // A 1 bit takes the entry after the last one restored; a 0 bit is followed by a
                // 16-bit index, high byte first.
                if (BitReadBits(&bits, 1) == 0) {
                    index = int64_t(BitReadBits(&bits, 8)) << 8;
                    index |= BitReadBits(&bits, 8);
                }
                if (YResult result = HVMVSBitReaderCheck(&bits); result < 0) return result;
                if (YResult result = restoreCacheEntry(index); result < 0) return result;
                writePixels(x, y, walk.width - bx, walk.height - by);
                break;
            }
            }
        }
    }
    static const char* const kWarnings[3] = {"warning: eos marker0 %x instead of 0x6d @ %p (%d).",
                                             "warning: eos marker1 %x instead of 0x76 @ %p.",
                                             "warning: eos marker2 %x instead of 0x73 @ %p."};
    static const uint8_t kMarker[3] = {0x6D, 0x76, 0x73};
    for (int32_t i = 0; i < 3; ++i) {
        const void* at = HVMVSBitReaderPosition(&bits);
        uint32_t byte = BitReadBits(&bits, 8);
        // A mismatch is logged and the update still succeeds.
        if (byte != kMarker[i])
            YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, kWarnings[i], byte, at, int(length));
    }
    return kYResultOK;
}

YResult HVDecoderMVS::refineBlock(HVMVSBitReader* bits, const HVMVSTileRecord* record, int64_t tile,
                                  int32_t crCount, int32_t cbCount)
{
    block_.clearCoefficients();
    // Starts as zeros, so luma positions the message does not reach are zero in the entry as in
    // the block, even where the record holds a value.
    HVMVSCacheEntry entry{};
    int16_t* luma = block_.coefficients(0);
    const uint8_t* scan = tables_.scanOrder;
    luma[0] = record->luma[0];
    entry.luma[0] = record->luma[0];
    const int32_t positions = static_cast<int32_t>(BitReadBits(bits, 6)) + 1;
    const int32_t cut = record->cut;
    for (int32_t k = 1; k < positions; ++k) {
        const bool fine = cut > 14 && k < cut;
        // The width matches the multiplier of the full update: 1 bit fills steps of 2, 3 bits
        // steps of 8 and 4 bits steps of 16. With cut 20, position 5 takes 1 bit and position 20
        // takes 3.
        const int32_t stepBits = fine ? 1 : ((cut > 14) || k < cut) ? 3 : 4;
        int16_t value = 0;
        if (YResult result = partialUpdateRefine(bits, record->luma[k], stepBits, fine, &value); result < 0)
            return result;
        luma[scan[k]] = value;
        entry.luma[k] = static_cast<int8_t>(value);
    }
    int16_t* cr = block_.coefficients(2);
    int16_t* cb = block_.coefficients(1);
    if (YResult result = refineChroma(bits, record->crCount, record->crDC, crCount, cr,
                                      "PartialUpdate: error: chroma2Count %d, tileIndex %d.", tile);
        result < 0)
        return result;
    // restoreCacheEntry reads back the same 15 cr and 20 cb values, so these limits must agree
    // with its own.
    for (int32_t k = 0; k < 15; ++k)
        entry.cr[k] = static_cast<int8_t>(cr[scan[k]]);
    if (YResult result = refineChroma(bits, record->cbCount, record->cbDC, cbCount, cb,
                                      "error: chroma1Count %d, tileIndex %d.", tile);
        result < 0)
        return result;
    for (int32_t k = 0; k < 20; ++k)
        entry.cb[k] = static_cast<int8_t>(cb[scan[k]]);
    // A refinement cut short by the message's end is neither cached nor painted.
    if (YResult result = HVMVSBitReaderCheck(bits); result < 0) return result;
    cache_.store(entry);
    transformBlocks();
    return kYResultOK;
}

YResult HVDecoderMVS::refineChroma(HVMVSBitReader* bits, uint8_t count, int8_t dc, int32_t acCount,
                                   int16_t* block, const char* message, int64_t tile)
{
    // The count is 1 once a DCT block has been recorded for the tile; refining a tile without one
    // fails the update.
    if (count != 1) {
        YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, message, int(count), int(tile));
        return kYResultFBInvalidMessageFormat;
    }
    // The chroma DC was recorded even, so one step bit turns 14 into 14 or 15. The AC coefficients
    // come from this message alone, as a full update sends none.
    if (YResult result = partialUpdateRefine(bits, dc, 1, true, &block[0]); result < 0) return result;
    mvs_jpeg_decode_ac(&tables_, bits, block, acCount);
    return kYResultOK;
}

// Repeats the copy a full update made, now that its source may hold finer pixels. A tile without a
// usable source is left as it is and the update goes on.
void HVDecoderMVS::recopyBlock(const HVMVSTileRecord* record, int64_t x, int64_t y)
{
    const int64_t source = record->copySource;
    if (source < 0 || source >= static_cast<int64_t>(tiles_.size())) return;
    // Different stamps mean the two tiles were last visited by different full updates: if update 5
    // repainted tile 11 and its copy in tile 12 dates from update 4, the pixels no longer belong
    // together.
    if (tiles_[static_cast<size_t>(source)].frame != record->frame) return;
    framebuffer_->copyBlock8x8(record->copyX, record->copyY, int16_t(x), int16_t(y));
}
