#pragma once
// The decoding form of one YVS Huffman table, built from the code counts and symbols it was
// received with: the largest code and the value offset of each code length, and an 8-bit
// look-up of the codes of up to 8 bits.

#include <cstdint>

struct YVSHuffmanTable {
    // Indexed by code length 1 to 16; maxCode[17] is a sentinel every 17-bit code stays below.
    int32_t maxCode[18];
    int32_t valueOffset[17];
    const uint8_t* counts;  // 17 bytes, counts[k] codes of length k
    const uint8_t* symbols; // 256 bytes
    // By the next 8 bits of the stream: the length of the code they begin with (0 when no code
    // of 8 bits or fewer matches) and its symbol.
    int32_t lookupLength[256];
    uint8_t lookupSymbol[256];
};
