#include "RDP/portability/BitStream.h"

#include <gtest/gtest.h>

TEST(BitStream, ReverseBitsAndAttach)
{
    struct Case {
        uint32_t value, n, reversed;
    } cases[] = {
        {1, 4, 8},
        {0b1011, 4, 0b1101},
        {0xFFFFFFFF, 31, 0x7FFFFFFF}, // bit 31 stays clear
        {0x80000001, 31, 0x40000000}, // only the low n bits count
        {1, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ReverseBits32(c.value, c.n), c.reversed) << c.value << "/" << c.n;

    const BYTE data[5] = {1, 2, 3, 4, 5};
    wBitStream* bs = BitStream_New();
    bs->position = 9;
    bs->accumulator = 1;
    BitStream_Attach(bs, data, sizeof data);
    EXPECT_EQ(bs->buffer, data);
    EXPECT_EQ(bs->pointer, data);
    EXPECT_EQ(bs->position, 0u);
    EXPECT_EQ(bs->length, 40u);
    EXPECT_EQ(bs->capacity, 5u);
    EXPECT_EQ(bs->accumulator, 0u);
    BitStream_Free(bs);
    BitStream_Free(nullptr);
}
