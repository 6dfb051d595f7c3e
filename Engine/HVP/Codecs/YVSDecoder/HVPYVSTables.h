#pragma once
// The constant tables of the YVS decoder: the coding order of the coefficients, the base
// quantisation tables and the default Huffman tables (the standard ones of baseline JPEG).

#include <cstdint>

// Block position of each coding position: JPEG's zig-zag order with rows and columns exchanged
// (block position 8u + v holds horizontal frequency u, vertical frequency v), padded with 16
// entries of the last position.
extern const uint8_t kHVPYVSCodingOrder[80];
// Luminance and chrominance base tables, row-major.
extern const uint8_t kHVPYVSLumaQuantization[64];
extern const uint8_t kHVPYVSChromaQuantization[64];

// A table as a frame sends it: counts[k] codes of length k (counts[0] unused), then the symbols.
struct HVPYVSDefaultHuffman {
    uint8_t counts[17];
    uint8_t symbolCount;
    const uint8_t* symbols;
};
// DC luminance, AC luminance, DC chrominance, AC chrominance.
extern const HVPYVSDefaultHuffman kHVPYVSDefaultHuffman[4];
