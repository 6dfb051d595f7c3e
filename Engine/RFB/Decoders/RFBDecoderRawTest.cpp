/*
 * Feeds the raw decoder pixels that hold their own index, so that a value read back from the
 * framebuffer tells which pixel of the stream landed there.
 */
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"

#include "Engine/RFB/Decoders/DecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::DecoderFixture;

// Pixel i is the number i in little-endian bytes.
std::vector<uint8_t> words(uint32_t count)
{
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(i >> (8 * b)));
    return out;
}

TEST(RFBDecoderRaw, RectangleReachingPastTheFramebuffer)
{
    std::vector<uint8_t> stream = words(16);
    stream.push_back(0xA5);
    DecoderFixture f(0, kYBitmapFormatRGBA32, 8, 8, stream);
    // Only the top left 2 x 2 pixels fit. Stream rows are four pixels wide, so (6, 7) gets pixel 4
    // and not pixel 2.
    EXPECT_EQ(f.decode(32, {6, 6, 4, 4}), kYResultOK);
    EXPECT_EQ(f.pixel(6, 6), 0u);
    EXPECT_EQ(f.pixel(7, 6), 1u);
    EXPECT_EQ(f.pixel(6, 7), 4u);
    EXPECT_EQ(f.pixel(7, 7), 5u);
    EXPECT_EQ(f.pixel(5, 7), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 1u); // every pixel was read, inside or not
}

TEST(RFBDecoderRaw, EmptyRectanglesReadNothing)
{
    DecoderFixture f(0, kYBitmapFormatRGB565, 8, 8, {1, 2});
    EXPECT_EQ(f.decode(16, {0, 0, 0, 5}), kYResultOK);
    EXPECT_EQ(f.decode(16, {0, 0, 5, 0}), kYResultOK);
    EXPECT_EQ(f.remaining(), 2u);
    // A negative width is refused as malformed, not taken for an empty rectangle.
    EXPECT_EQ(f.decode(16, {0, 0, -1, 5}), kYResultFBInvalidMessageFormat);
}

TEST(RFBDecoderRaw, LargeRectanglesAreReadInRowGroupsAndKeepWhatArrived)
{
    // 256 x 1024 at 32 bits is 1 MiB: read in groups of 256 rows, never in one buffer.
    const uint32_t width = 256, height = 1024, arrivedRows = 300;
    // The first group takes rows 0 to 255; the second needs 256 more and finds 44, so row 299
    // arrived yet stays undrawn.
    DecoderFixture f(0, kYBitmapFormatRGBA32, width, height, words(width * arrivedRows));
    EXPECT_EQ(f.decode(32, {0, 0, width, height}), kYResultEOF);
    EXPECT_LE(f.source->bufferCapacity(), 256u * 1024);
    EXPECT_EQ(f.pixel(255, 255), 255u * width + 255);
    EXPECT_EQ(f.pixel(0, 299), 0xEEEEEEEEu); // the group that ran short is not drawn
}

} // namespace
