#pragma once
// Huffman decoding of the chroma AC coefficients of MVS refinements: the standard JPEG AC
// luminance table in derived form (largest code and value offset per length, with an 8-bit
// lookahead), its slow path for codes longer than 8 bits, and the AC run-length decoding.

#include "Engine/MVS/HVMVSBitReader.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

struct HVMVSTables;

// A table as JPEG states it: code counts of lengths 1..16 (bits[1..16]; bits[0] unused) and the
// symbols in code order.
struct HVMVSHuffmanTable {
    uint8_t bits[17];
    uint8_t values[256];
};

struct HVMVSDerivedTable {
    int32_t maxCode[18];     // largest code of each length, -1 without codes; [17] is the sentinel
    int32_t valueOffset[18]; // index of a length's first symbol minus its first code
    uint8_t values[256];
    uint8_t lookLength[256]; // code length of the code the next 8 bits begin with, 0 when longer
    uint8_t lookSymbol[256];
};

// The AC luminance table of JPEG's annex K (K.5), which decodes both chroma blocks.
extern const HVMVSHuffmanTable kHVMVSStandardACTable;

// Builds the derived form; 0, or -1002 for a missing or inconsistent table (logged).
YResult mvs_jpeg_make_derived_tbl(const HVMVSHuffmanTable* table, bool isDC, HVMVSDerivedTable* derived);
// The slow path from `minimumLength` bits on; a code matching nothing of 16 bits or less is
// logged and decodes as symbol 0.
int32_t mvs_jpeg_huff_decode(HVMVSBitReader* reader, const HVMVSDerivedTable* derived, int32_t minimumLength);
// Decodes AC coefficients into the frequency-indexed block up to scan position `count` (0..64).
void mvs_jpeg_decode_ac(const HVMVSTables* tables, HVMVSBitReader* reader, int16_t* block, int32_t count);
