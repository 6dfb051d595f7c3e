// The full update: block runs from the command stream, each block's payload from the data
// stream, walked over the rectangle in 8 by 8 blocks row by row.

#include "Engine/MVS/HVDecoderMVS.h"

#include "Engine/MVS/HVMVSCodes.h"
#include "Engine/MVS/HVMVSLogTag.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr uint32_t kHVDecoderMVSFullWhite = 0xFFFFFFFFu;
constexpr uint32_t kHVDecoderMVSFullBlack = 0xFF000000u;
constexpr uint8_t kHVDecoderMVSFullEndMarker = 0x6D;

// The background colour before a colour block sets one: R 181, G 213, B 254.
uint32_t fullUpdateBackground(bool redFirst)
{
    // Laid out as bytes so that red lies first or third in memory whatever the machine's byte
    // order. On a little-endian machine the red-first value is 0xFFFED5B5.
    const uint8_t bytes[4] = {uint8_t(redFirst ? 181 : 254), 213, uint8_t(redFirst ? 254 : 181), 255};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

// The multiplier of a luma AC coefficient at zigzag position k.
int16_t fullUpdateMultiplier(int32_t cut, int32_t k)
{
    // With cut 20, position 5 is scaled by 2 and position 20 by 8; with cut 6, position 5 is
    // scaled by 8 and position 6 by 16. The step widths in refineBlock fill these gaps, so both
    // must change together.
    if (cut > 14) return k < cut ? 2 : 8;
    return k < cut ? 8 : 16;
}

} // namespace

YResult HVDecoderMVS::fullUpdate(const uint8_t* message, int64_t length, const Walk& walk)
{
    predictor_.reset(fullUpdateBackground(block_.redFirst()));
    // Stamped into each visited record, so that recopyBlock can tell whether a tile and its copy
    // source were last visited by the same update.
    ++fullUpdateCounter_;
    if (length < 6) return kYResultFBInvalidMessageFormat;
    const uint8_t cutA = message[1], cutB = message[2];
    // A big-endian 24-bit offset from the start of the message: bytes 0, 1, 44 give 300. It ends
    // the commands and starts the data, and either stream may be empty.
    const int64_t dataOffset = (int64_t(message[3]) << 16) | (int64_t(message[4]) << 8) | message[5];
    if (dataOffset < 6 || dataOffset > length) return kYResultFBInvalidMessageFormat;
    HVMVSBitReader commands, data;
    HVMVSBitReaderInit(&commands, message + 6, message + dataOffset);
    HVMVSBitReaderInit(&data, message + dataOffset, message + length);
    BitReadBits(&commands, 1);

    int32_t type = 0;
    int64_t runLeft = 0;
    int64_t previousX = walk.x, previousY = walk.y;
    for (int64_t by = 0; by < walk.height; by += 8) {
        for (int64_t bx = 0; bx < walk.width; bx += 8) {
            if (runLeft == 0) mvs_read_block_run(&commands, &type, &runLeft);
            --runLeft;
            const int64_t x = walk.x + bx, y = walk.y + by;
            int64_t tile = 0;
            HVMVSTileRecord* record = recordAt(walk, bx, by, &tile);
            // The copy fields are reset for each block; the recorded coefficients stay until a new
            // DCT block replaces them.
            record->frame = fullUpdateCounter_;
            record->copySource = -1;
            record->copyX = record->copyY = 0;
            bool write = true;
            switch (type) {
            case 0:
                block_.fill(kHVDecoderMVSFullWhite);
                break;
            case 1:
                framebuffer_->copyBlock8x8(int16_t(previousX), int16_t(previousY), int16_t(x), int16_t(y));
                record->copySource = static_cast<int32_t>(tile - 1);
                record->copyX = int16_t(previousX);
                record->copyY = int16_t(previousY);
                // The copy already put the pixels into the framebuffer, while block_ still holds
                // an earlier block that painting would put over them.
                write = false;
                break;
            case 2:
                framebuffer_->copyBlockFromAbove(int16_t(x), int16_t(y));
                record->copySource = static_cast<int32_t>(tile - walk.tilesPerRow);
                record->copyX = int16_t(x);
                record->copyY = int16_t(y - 8);
                write = false;
                break;
            case 3:
                block_.mask(&data, kHVDecoderMVSFullWhite, kHVDecoderMVSFullBlack);
                break;
            case 4: {
                const bool twoColors = BitReadBits(&data, 1), reuse = BitReadBits(&data, 1);
                if (twoColors) {
                    if (!reuse) {
                        // Read in two statements because C++ leaves the order of argument
                        // evaluation open, and the foreground comes first in the stream.
                        const uint32_t foreground = readColor(&data);
                        const uint32_t background = readColor(&data);
                        predictor_.setMaskColors(foreground, background);
                    }
                    block_.mask(&data, predictor_.foreground(), predictor_.background());
                } else {
                    if (!reuse) predictor_.setSolid(readColor(&data));
                    block_.fill(predictor_.solid());
                }
                break;
            }
            case 5:
                if (YResult result = dctBlock(&data, record, cutA, cutB); result < 0) return result;
                break;
            case 6: {
                int64_t index = int64_t(BitReadBits(&data, 8)) << 8;
                index |= BitReadBits(&data, 8);
                // Checked before the lookup, since an index cut short is filled with zero bits and
                // could name a real entry.
                if (YResult result = HVMVSBitReaderCheck(&data); result < 0) return result;
                if (YResult result = restoreCacheEntry(index); result < 0) return result;
                break;
            }
            default:
                // Takes the entry after the last one restored, so a run of these blocks steps
                // through the cache: 42, 43, 44 after 41.
                if (YResult result = restoreCacheEntry(int64_t(cache_.lastIndex()) + 1); result < 0)
                    return result;
                break;
            }
            // A block cut short by the message's end is not painted.
            if (YResult result = HVMVSBitReaderCheck(&commands); result < 0) return result;
            if (YResult result = HVMVSBitReaderCheck(&data); result < 0) return result;
            // The extent left can be below 8 in the last column or row: a width of 37 leaves 5 at
            // bx 32.
            if (write) writePixels(x, y, walk.width - bx, walk.height - by);
            previousX = x;
            previousY = y;
        }
    }
    uint32_t marker = BitReadBits(&data, 8);
    // A wrong marker is only logged, as every block is painted by now.
    if (marker != kHVDecoderMVSFullEndMarker)
        YLog(kHVDecoderMVSTag, this, kYLogLevelInfo, "EOS marker %x @ (%p).", marker,
             static_cast<const void*>(HVMVSBitReaderPosition(&data)));
    return kYResultOK;
}

uint32_t HVDecoderMVS::readColor(HVMVSBitReader* data) const
{
    // A colour takes 20 bits. Chroma has 6 bits, scaled to 0 to 252 in steps of 4, so 32 becomes
    // 128.
    const int32_t y = static_cast<int32_t>(BitReadBits(data, 8));
    const int32_t cb = static_cast<int32_t>(BitReadBits(data, 6)) * 4;
    const int32_t cr = static_cast<int32_t>(BitReadBits(data, 6)) * 4;
    return block_.redFirst() ? mvs_ycc_to_xrgb_pixel(&tables_, y, cb, cr)
                             : mvs_ycc_to_xbgr_pixel(&tables_, y, cb, cr);
}

YResult HVDecoderMVS::dctBlock(HVMVSBitReader* data, HVMVSTileRecord* record, uint8_t cutA, uint8_t cutB)
{
    int16_t* luma = block_.coefficients(0);
    block_.clearCoefficients();
    if (BitReadBits(data, 1)) {
        // A repeat of this update's last DCT block, record and all.
        if (const HVMVSTileRecord* last = predictor_.lastRecord()) {
            std::memcpy(luma, predictor_.lastLuma(), 64 * sizeof *luma);
            block_.coefficients(1)[0] = predictor_.lastCbDC();
            block_.coefficients(2)[0] = predictor_.lastCrDC();
            if (last != record) *record = *last;
        }
    } else {
        // Bit 0 picks the cut; bit 1 set keeps the previous chroma DCs, and no chroma is then
        // read.
        const uint32_t flags = BitReadBits(data, 2);
        const int32_t cut = (flags & 1) ? cutB : cutA;
        int16_t cb = predictor_.lastCbDC(), cr = predictor_.lastCrDC(), difference = 0;
        if (!(flags & 2)) {
            if (YResult result = ExpandDC(data, &difference); result < 0) return result;
            // Chroma DCs are predicted at half scale, which keeps them even: 20 with a difference
            // of 3 gives 2 * (10 - 3) = 14. A later refinement supplies the low bit.
            cb = static_cast<int16_t>(2 * (predictor_.lastCbDC() / 2 - difference));
            if (YResult result = ExpandDC(data, &difference); result < 0) return result;
            cr = static_cast<int16_t>(2 * (predictor_.lastCrDC() / 2 - difference));
        }
        if (YResult result = ExpandDC(data, &difference); result < 0) return result;
        luma[0] = static_cast<int16_t>(predictor_.lastLuma()[0] - difference);
        block_.coefficients(1)[0] = cb;
        block_.coefficients(2)[0] = cr;
        bool complete = true;
        if (YResult result = dctLumaAC(data, cut, &complete); result < 0) return result;
        // The record changes only after this check, so a block cut short leaves the tile's earlier
        // coefficients in place.
        if (YResult result = HVMVSBitReaderCheck(data); result < 0) return result;
        // A long run that overshoots the block leaves the record alone, yet the block is still
        // painted and used for prediction.
        if (complete) {
            record->cut = static_cast<uint8_t>(cut);
            for (int32_t k = 0; k < 64; ++k)
                record->luma[k] = static_cast<int8_t>(luma[tables_.scanOrder[k]]);
            record->cbCount = 1;
            record->cbDC = static_cast<int8_t>(cb);
            record->crCount = 1;
            record->crDC = static_cast<int8_t>(cr);
        }
    }
    predictor_.remember(luma, block_.coefficients(1)[0], block_.coefficients(2)[0], record);
    transformBlocks();
    return kYResultOK;
}

// Walks the zigzag positions from 1 to 63. A leading 1 bit announces a coded magnitude. After a
// leading 0, two more bits decide: 0 skips a position, 2 and 3 set plus or minus one multiplier,
// and 1 leads to the end of the block or a zero run.
YResult HVDecoderMVS::dctLumaAC(HVMVSBitReader* data, int32_t cut, bool* complete)
{
    int16_t* luma = block_.coefficients(0);
    const uint8_t* scan = tables_.scanOrder;
    int32_t k = 1;
    while (k <= 63) {
        const int16_t multiplier = fullUpdateMultiplier(cut, k);
        if (BitReadBits(data, 1)) {
            int16_t magnitude = 0;
            YResult result =
                k <= 5 ? mvs_read_low_magnitude(data, &magnitude) : mvs_read_high_magnitude(data, &magnitude);
            if (result < 0) return result;
            luma[scan[k++]] = static_cast<int16_t>(magnitude * multiplier);
            continue;
        }
        const uint32_t code = BitReadBits(data, 2);
        if (code == 0) {
            // An exhausted stream reads as zeros and comes through here, so the loop still ends.
            ++k;
        } else if (code == 2) {
            luma[scan[k++]] = multiplier;
        } else if (code == 3) {
            luma[scan[k++]] = static_cast<int16_t>(-multiplier);
        } else {
            if (BitReadBits(data, 1) == 0) break; // end of block
            const uint32_t run = BitReadBits(data, 2);
            if (run < 3) {
                k += static_cast<int32_t>(run) + 3;
                continue;
            }
            int32_t longRun = 6;
            uint32_t group = 0;
            // A group of 7 means another follows: groups 7 and 2 give a run of 6 + 7 + 2 = 15. The
            // position test bounds the loop on a stream of ones.
            do {
                group = BitReadBits(data, 3);
                longRun += static_cast<int32_t>(group);
            } while (group == 7 && k + longRun < 64);
            if (k + longRun >= 64) {
                *complete = false;
                break;
            }
            k += longRun;
        }
    }
    return kYResultOK;
}
