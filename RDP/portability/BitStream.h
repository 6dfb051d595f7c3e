#pragma once
// The record the codecs' bit readers work on, and bit reversal.

#include "RDP/portability/WinTypes.h"

struct wBitStream {
    const BYTE* buffer;
    BYTE* pointer;
    uint32_t position; // bits
    uint32_t length;   // bits
    uint32_t capacity; // bytes
    uint32_t accumulator; // the readers' two working words
    uint32_t prefetch;
};

wBitStream* BitStream_New(); // zero-filled; null when out of memory
void BitStream_Free(wBitStream* bs); // null is ignored
void BitStream_Attach(wBitStream* bs, const BYTE* buffer, uint32_t capacity);

// The low n bits of value in reverse order (bit 0 becomes bit n - 1), for n from 1 to 31.
uint32_t ReverseBits32(uint32_t value, uint32_t n);
