#include "RDP/portability/BitStream.h"

#include <cstdlib>

wBitStream* BitStream_New() { return static_cast<wBitStream*>(calloc(1, sizeof(wBitStream))); }

void BitStream_Free(wBitStream* bs) { free(bs); }

void BitStream_Attach(wBitStream* bs, const BYTE* buffer, uint32_t capacity)
{
    bs->buffer = buffer;
    bs->pointer = const_cast<BYTE*>(buffer);
    bs->position = 0;
    bs->length = capacity * 8;
    bs->capacity = capacity;
    bs->accumulator = 0;
    bs->prefetch = 0;
}

uint32_t ReverseBits32(uint32_t value, uint32_t n)
{
    if (n < 1 || n > 31) return 0;
    uint32_t reversed = 0;
    for (uint32_t i = 0; i < n; i++) {
        reversed = (reversed << 1) | (value & 1);
        value >>= 1;
    }
    return reversed;
}
