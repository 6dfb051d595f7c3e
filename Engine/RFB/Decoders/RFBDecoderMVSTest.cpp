// The MVS rectangle decoder: the length limit, the pixel size, messages handed to one codec that
// keeps its state across rectangles, and its cache strictness.

#include "Engine/MVS/HVMVSTestWriter.h"
#include "Engine/RFB/Decoders/DecoderTestSupport.h"
#include "Engine/RFB/Decoders/RFBDecoderMVS.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Puts the length in front of a message, most significant byte first, as the decoder reads it: 300
// bytes give 00 00 01 2C.
std::vector<uint8_t> mvsRectangle(const std::vector<uint8_t>& message)
{
    const uint32_t n = uint32_t(message.size());
    std::vector<uint8_t> out = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

// A length with only four zero bytes behind it, 8 bytes in all, so the count left over shows how
// far the decoder read.
std::vector<uint8_t> lengthOnly(uint32_t n)
{
    return {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0, 0, 0};
}

} // namespace

TEST(RFBDecoderMVS, LengthLimitAndPixelSize)
{
    LogCapture logs;
    DecoderFixture tooBig(1011, kYBitmapFormatRGBA32, 16, 16, lengthOnly(100000001));
    EXPECT_EQ(tooBig.decode(32, YIntRect{0, 0, 16, 16}), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("RFBDecoderMVS", kYLogLevelDebug, "error: packet is too big."));
    EXPECT_EQ(tooBig.remaining(), 4u) << "nothing read past the length";
    logs.clear();
    // The limit itself is read: here the stream ends first.
    DecoderFixture limit(1011, kYBitmapFormatRGBA32, 16, 16, lengthOnly(100000000));
    YResult result = limit.decode(32, YIntRect{0, 0, 16, 16});
    // Any error but the refusal will do: the limit passes the size check, and the read then finds
    // 4 bytes instead of 100,000,000.
    EXPECT_LT(result, 0);
    EXPECT_NE(result, kYResultFBInvalidMessageFormat);
    EXPECT_FALSE(logs.contains("RFBDecoderMVS", kYLogLevelDebug, "packet is too big"));
    // At 16 bits the call never reaches decode32, so even the length stays unread and all 8 bytes
    // remain.
    DecoderFixture sixteen(1011, kYBitmapFormatRGB565, 16, 16, lengthOnly(8));
    EXPECT_EQ(sixteen.decode(16, YIntRect{0, 0, 16, 16}), kYResultFBUnsupportedColorDepth);
    EXPECT_EQ(sixteen.remaining(), 8u);
}

TEST(RFBDecoderMVS, RectanglesShareOneCodec)
{
    // A DCT block in one rectangle, its refinement in the next, then a cache reference to it.
    MVSTestFullUpdate full;
    putRunHeader(full.commands, 5, 1);
    putDCTBlock(full.data, {0, 0, 0, -3, {}});
    MVSBitWriter refine;
    refine.put(1, 2), refine.put(1, 6), putExpandDC(refine, 9), refine.put(0, 2);
    MVSTestFullUpdate reference;
    // This message covers 16 x 8, two blocks side by side: the first comes out white, and the
    // second is the cache reference.
    putRunHeader(reference.commands, 0, 1);
    putRunHeader(reference.commands, 6, 1);
    reference.data.put(1, 16);
    std::vector<uint8_t> stream = mvsRectangle(full.message());
    for (const std::vector<uint8_t>& more : {mvsRectangle(mvsTestPartialUpdate(0, 0, refine)),
                                             mvsRectangle(reference.message())})
        stream.insert(stream.end(), more.begin(), more.end());
    DecoderFixture f(1011, kYBitmapFormatBGRA32, 16, 8, stream);
    ASSERT_EQ(f.decode(32, YIntRect{0, 0, 8, 8}), kYResultOK);
    // Kept to prove that the second rectangle changes the picture; if it drew nothing, the later
    // comparison could still match.
    const uint32_t coarse = f.pixel(0, 0);
    ASSERT_EQ(f.decode(32, YIntRect{0, 0, 8, 8}), kYResultOK);
    EXPECT_NE(f.pixel(0, 0), coarse);
    // The block is copied row by row, pixel (x, y) at y * 8 + x, before the third rectangle paints
    // white over it.
    std::vector<uint32_t> refined;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            refined.push_back(f.pixel(x, y));
    ASSERT_EQ(f.decode(32, YIntRect{0, 0, 16, 8}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xFFFFFFFFu);
    // The reference lands in the right-hand block, so x is shifted by 8: pixel (10, 1) is compared
    // with entry 1 * 8 + 2 = 10.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(f.pixel(8 + x, y), refined[size_t(y * 8 + x)]) << "the stored refinement at " << x << "," << y;
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderMVS, StrictnessIsForwarded)
{
    MVSTestFullUpdate u;
    putRunHeader(u.commands, 6, 1);
    u.data.put(400, 16);
    // Each pass builds a new decoder, whose codec has stored nothing yet, so entry 400 is absent
    // both times and only the strictness differs.
    for (bool strict : {true, false}) {
        DecoderFixture f(1011, kYBitmapFormatRGBA32, 8, 8, mvsRectangle(u.message()));
        // Set before decoding, because the codec consults it while it reads the message.
        YCastPtr<RFBDecoderMVS>(f.decoder.get())->setStrictCacheIndex(strict);
        EXPECT_EQ(f.decode(32, YIntRect{0, 0, 8, 8}), strict ? kYResultFBInvalidMessageFormat : kYResultOK);
    }
}
