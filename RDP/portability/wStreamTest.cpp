/*
 * Checks the stream's capacity rounding, buffer ownership, growth and field byte order. Several
 * tests rely on the address and leak sanitizers to notice wrong frees or writes out of bounds, so
 * they prove less in a build without them.
 */
#include "RDP/portability/wStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(wStream, RoundedCapacityDoublesFromEight)
{
    // Covers both sides of each boundary: 8 stays 8 and 9 becomes 16. The largest power of two,
    // 2^63, is returned as it is, and one more gives 0 because no 64-bit power of two is left.
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {1025, 2048},
                                                   {uint64_t(1) << 63, uint64_t(1) << 63}, {(uint64_t(1) << 63) + 1, 0}};
    for (auto [size, expected] : cases) EXPECT_EQ(wStream::roundedCapacity(size), expected) << size;
}

TEST(wStream, NameAndCast)
{
    auto stream = YMake<wStream>();
    EXPECT_STREQ(stream->className(), "wStream");
    EXPECT_EQ(YCastPtr<wStream>(stream.get()), stream.get());
}

TEST(wStream, CapacityStreamIsZeroFilled)
{
    wStream s;
    ASSERT_TRUE(s.initWithCapacity(1024));
    EXPECT_EQ(ws_position(&s), 0u);
    EXPECT_EQ(ws_remaining(&s), 1024u);
    EXPECT_EQ(ws_capacity(&s), 1024u);
    EXPECT_TRUE(ws_has(&s, 1024));
    EXPECT_FALSE(ws_has(&s, 1025));
    for (uint64_t i = 0; i < 1024; ++i) ASSERT_EQ(s.data[i], 0) << i;
}

// Reserving 40 bytes of 64 moves nothing, but it lowers the length from 64 to 40.
TEST(wStream, ReserveWithinCapacityOnlySetsLength)
{
    wStream s;
    ASSERT_TRUE(s.initWithCapacity(64));
    ws_advance(&s, 10);
    uint8_t* data = s.data;
    ASSERT_TRUE(s.reserveTotal(40));
    EXPECT_EQ(s.data, data);
    EXPECT_EQ(ws_position(&s), 10u);
    EXPECT_EQ(ws_length(&s), 40u);
    EXPECT_EQ(ws_capacity(&s), 64u);
}

TEST(wStream, GrowingKeepsBytesAndPosition)
{
    wStream s;
    ASSERT_TRUE(s.initWithCapacity(4));
    for (uint8_t i = 0; i < 4; ++i) ws_put_u8(&s, uint8_t(0xA0 + i));
    // The cursor is at 4, so the total is 4 + 1000 = 1004, which rounds up to a capacity of 1024
    // while the length stays at 1004.
    ASSERT_TRUE(s.ensureRemainingCapacity(1000));
    EXPECT_EQ(ws_position(&s), 4u);
    EXPECT_EQ(ws_length(&s), 1004u);
    EXPECT_EQ(ws_capacity(&s), 1024u);
    EXPECT_EQ(ws_remaining(&s), 1000u);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(s.data[i], 0xA0 + i);
    ws_put_zeros(&s, 1000); // the whole promised room is writable (ASan checks)
}

TEST(wStream, GrowingOverCallersBufferTakesAnOwnedCopy)
{
    std::vector<uint8_t> caller = {1, 2, 3, 4};
    {
        wStream s;
        s.initWithBuffer(caller.data(), caller.size(), false);
        // The cursor stands in the middle so that the copy must carry over both the bytes and the
        // position.
        ws_advance(&s, 2);
        ASSERT_TRUE(s.ensureRemainingCapacity(100));
        EXPECT_NE(s.data, caller.data());
        EXPECT_TRUE(s.ownsData);
        EXPECT_EQ(ws_position(&s), 2u);
        EXPECT_EQ(s.data[0], 1);
        EXPECT_EQ(s.data[3], 4);
        // Writes at offsets 2 to 5 of the copy; had the stream kept the borrowed memory, the last
        // two elements of the vector would change.
        ws_put_u32(&s, 0xFFFFFFFF);
    } // the copy is freed here; freeing the vector's storage would be an ASan error
    EXPECT_EQ(caller, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(wStream, OwnedBufferIsFreedWithTheStream)
{
    auto* buffer = static_cast<uint8_t*>(YMalloc(16)); // LeakSanitizer reports it unless freed
    wStream s;
    s.initWithBuffer(buffer, 16, true);
    EXPECT_EQ(ws_remaining(&s), 16u);
}

TEST(wStream, FieldsRoundTripInWireOrder)
{
    wStream s;
    // Begins at capacity 0 to show that such a stream can grow to the 24 bytes needed.
    ASSERT_TRUE(s.initWithCapacity(0));
    ASSERT_TRUE(s.ensureRemainingCapacity(1 + 2 + 4 + 8 + 2 + 4 + 3));
    ws_put_u8(&s, 0x01);
    ws_put_u16(&s, 0x0302);
    ws_put_u32(&s, 0x07060504);
    ws_put_u64(&s, 0x0F0E0D0C0B0A0908ull);
    ws_put_u16_be(&s, 0x1011);
    ws_put_u32_be(&s, 0x12131415);
    ws_put_bytes(&s, "\x16\x17\x18", 3);
    ws_close_pdu(&s);
    EXPECT_EQ(ws_length(&s), 24u);
    // The values were chosen so that correct byte order leaves 1 to 24 in sequence; a swapped
    // field breaks the run at its own offset.
    for (uint8_t i = 0; i < 24; ++i) ASSERT_EQ(s.data[i], i + 1) << int(i);

    wStream r;
    // The reader borrows the writer's buffer, so the writer must neither grow nor be destroyed
    // while the reader is in use.
    r.initWithBuffer(s.data, ws_length(&s), false);
    EXPECT_EQ(ws_peek_u8(&r), 0x01);
    EXPECT_EQ(ws_get_u8(&r), 0x01);
    EXPECT_EQ(ws_peek_u16(&r), 0x0302);
    EXPECT_EQ(ws_get_u16(&r), 0x0302);
    EXPECT_EQ(ws_peek_u32(&r), 0x07060504u);
    EXPECT_EQ(ws_get_i32(&r), 0x07060504);
    EXPECT_EQ(ws_get_u64(&r), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(ws_get_u16_be(&r), 0x1011);
    EXPECT_EQ(ws_get_u32_be(&r), 0x12131415u);
    uint8_t tail[3];
    ws_get_bytes(&r, tail, 3);
    EXPECT_EQ(tail[2], 0x18);
    EXPECT_EQ(ws_remaining(&r), 0u);
    EXPECT_FALSE(ws_has(&r, 1));
    ws_back(&r, 3);
    EXPECT_EQ(ws_remaining(&r), 3u);
    ws_to_start(&r);
    // Offset 23 is the last of the 24 bytes and holds 24, or 0x18.
    ws_move_to(&r, 23);
    EXPECT_EQ(ws_get_u8(&r), 0x18);
}
