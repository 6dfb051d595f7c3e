/*
 * Fills the lookup tables of a decoder and converts single colours with them. HVMVSTablesBuild()
 * has to run before the pixel functions, which read the range-limit and colour tables it fills.
 * The quantisation tables can be replaced later on their own, without touching the rest.
 */
#include "Engine/MVS/HVMVSTables.h"

#include <cstring>

const uint8_t kHVMVSDefaultLumaQuantization[64] = {
    16, 11, 11, 14, 24, 22, 24, 33, 11, 12, 11, 11, 26, 18, 19, 23, 13, 13, 14, 24, 20, 21,
    22, 28, 13, 17, 14, 21, 23, 25, 34, 34, 17, 22, 18, 25, 31, 32, 34, 44, 24, 20, 17, 27,
    35, 40, 44, 54, 30, 35, 28, 30, 34, 44, 54, 64, 35, 30, 33, 38, 45, 55, 65, 75,
};

const uint8_t kHVMVSDefaultChromaQuantization[64] = {
    19, 19, 24, 47, 76, 99, 99, 99, 19, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 76, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

namespace {

// The zigzag sequence: frequency index (v * 8 + u) of each scan position.
const uint8_t kHVMVSTablesZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

uint32_t mvsTablesPixel(const HVMVSTables* tables, int32_t y, int32_t cb, int32_t cr, bool redFirst)
{
    // Only the low 8 bits count, which keeps each table index within 0..255.
    cb &= 0xFF;
    cr &= 0xFF;
    y &= 0xFF;
    // Points at the identity part, so negative indices are allowed. The sums below run from 0 -
    // 227 to 255 + 225 = 480, inside the 256 zeros before it and the 384 entries of 255 after its
    // end.
    const uint8_t* limit = tables->rangeLimit + 256;
    uint8_t red = limit[y + tables->crToRed[cr]];
    // The two green parts keep 16 fractional bits and are shifted only once added, so green is
    // rounded once.
    uint8_t green = limit[y + ((tables->cbToGreen[cb] + tables->crToGreen[cr]) >> 16)];
    uint8_t blue = limit[y + tables->cbToBlue[cb]];
    // Laid out as bytes and then copied, so the memory order is the same on any endianness.
    const uint8_t bytes[4] = {redFirst ? red : blue, green, redFirst ? blue : red, 255};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

} // namespace

YResult HVMVSTablesBuild(HVMVSTables* tables)
{
    HVMVSTablesSetQuantization(tables, kHVMVSDefaultLumaQuantization, kHVMVSDefaultChromaQuantization);
    std::memcpy(tables->scanOrder, kHVMVSTablesZigzag, 64);
    // Positions 64 to 79 read index 63, so a lookup there still yields an index below 64.
    std::memset(tables->scanOrder + 64, kHVMVSTablesZigzag[63], 16);
    mvs_build_range_limit_table(tables);
    mvs_build_ycc_tables(tables);
    // The only step that can fail; the other tables are complete by then.
    return mvs_jpeg_make_derived_tbl(&kHVMVSStandardACTable, false, &tables->acTable);
}

void HVMVSTablesSetQuantization(HVMVSTables* tables, const uint8_t* luma, const uint8_t* chroma)
{
    for (int32_t i = 0; i < 64; ++i) {
        // At most 255 * 16 = 4080, well within 16 bits.
        tables->lumaQuantization[i] = static_cast<uint16_t>(luma[i] * 16);
        tables->chromaQuantization[i] = static_cast<uint16_t>(chroma[i] * 16);
    }
}

void mvs_build_range_limit_table(HVMVSTables* tables)
{
    // 256 zeros, the identity, 384 times 255, 384 zeros, then 0..127: the sample range-limit
    // layout of the IJG library, of which the clamp uses the first three parts.
    uint8_t* table = tables->rangeLimit;
    std::memset(table, 0, 256);
    for (int32_t i = 0; i < 256; ++i)
        table[256 + i] = static_cast<uint8_t>(i);
    std::memset(table + 512, 255, 384);
    std::memset(table + 896, 0, 384);
    // Ends at 1280 + 128 = 1408, the full size of the array.
    for (int32_t i = 0; i < 128; ++i)
        table[1280 + i] = static_cast<uint8_t>(i);
}

void mvs_build_ycc_tables(HVMVSTables* tables)
{
    for (int32_t i = 0; i < 256; ++i) {
        int32_t x = i - 128;
        // 1.402 in 16-bit fixed point, with a half added for rounding: Cr 255 gives x = 127 and
        // 178, Cr 0 gives -179.
        tables->crToRed[i] = (91881 * x + 32768) >> 16;
        tables->cbToBlue[i] = (116130 * x + 32768) >> 16;
        tables->crToGreen[i] = -46802 * x;
        // Carries the rounding half for both green terms; adding it to crToGreen as well would
        // count it twice.
        tables->cbToGreen[i] = -22554 * x + 32768;
    }
}

uint32_t mvs_ycc_to_xrgb_pixel(const HVMVSTables* tables, int32_t y, int32_t cb, int32_t cr)
{
    return mvsTablesPixel(tables, y, cb, cr, true);
}

uint32_t mvs_ycc_to_xbgr_pixel(const HVMVSTables* tables, int32_t y, int32_t cb, int32_t cr)
{
    return mvsTablesPixel(tables, y, cb, cr, false);
}
