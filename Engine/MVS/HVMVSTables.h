#pragma once
// The tables one MVS decoder builds once: both quantisation tables (16 times the table byte, by
// frequency), the zigzag scan order padded to 80 entries (positions past 63 stay on the last
// frequency), the sample range-limit table, the single-colour conversion tables and the derived
// AC Huffman table.

#include "Engine/MVS/HVMVSHuffman.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

struct HVMVSTables {
    uint16_t lumaQuantization[64];
    uint16_t chromaQuantization[64];
    uint8_t scanOrder[80];
    uint8_t rangeLimit[1408];
    int32_t crToRed[256];
    int32_t cbToBlue[256];
    int32_t crToGreen[256];
    int32_t cbToGreen[256];
    HVMVSDerivedTable acTable;
};

// Row-major table bytes of the default luma and chroma quantisation.
extern const uint8_t kHVMVSDefaultLumaQuantization[64];
extern const uint8_t kHVMVSDefaultChromaQuantization[64];

// Fills every table: the default quantisation, the scan order, the range limit, the colour
// tables and the Huffman table. 0, or the Huffman table's failure.
YResult HVMVSTablesBuild(HVMVSTables* tables);
// Both quantisation tables from 64 + 64 row-major bytes.
void HVMVSTablesSetQuantization(HVMVSTables* tables, const uint8_t* luma, const uint8_t* chroma);

void mvs_build_range_limit_table(HVMVSTables* tables);
void mvs_build_ycc_tables(HVMVSTables* tables);
// One coded colour (8-bit Y, Cb, Cr) as a pixel: bytes R, G, B, 255 or B, G, R, 255 in memory.
uint32_t mvs_ycc_to_xrgb_pixel(const HVMVSTables* tables, int32_t y, int32_t cb, int32_t cr);
uint32_t mvs_ycc_to_xbgr_pixel(const HVMVSTables* tables, int32_t y, int32_t cb, int32_t cr);
