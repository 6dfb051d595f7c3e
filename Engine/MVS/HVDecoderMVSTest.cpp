// The MVS decoder against streams written from the format: every block type of a full update
// (copies at the start of a row and of the rectangle, the colour block's four cases, DCT blocks
// with their cuts, DC predictions and repeats), the walk over partial blocks, cache references and
// strictness, the quantisation update, pixel formats and refused messages.

#include "Engine/MVS/HVDecoderMVSTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>


using namespace halvane::test;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

} // namespace

TEST(HVDecoderMVS, FillMaskAndColourBlocks)
{
    MVSFixture f(48, 8);
    MVSTestFullUpdate u;
    const uint8_t rowPixels[8] = {0x80, 0x01, 0xF0, 0, 0, 0, 0, 0xAA};
    putRunHeader(u.commands, 0, 1);
    putRunHeader(u.commands, 3, 1);
    putMask(u.data, 0b01111000, rowPixels); // rows 1..4 white, the others from their bytes
    putRunHeader(u.commands, 4, 4);
    // a = 1, b = 1 first: the update's starting colours, white on (181, 213, 254).
    u.data.put(0b11, 2);
    putMask(u.data, 0x00, rowPixels);
    // a = 1, b = 0: new colours, then the mask.
    u.data.put(0b10, 2);
    putColor(u.data, 76, 21, 63); // red-ish
    putColor(u.data, 29, 63, 27); // blue-ish
    putMask(u.data, 0x80, rowPixels);
    // a = 0, b = 0: a solid colour; then a = 0, b = 1 reuses it.
    u.data.put(0b00, 2);
    putColor(u.data, 150, 11, 5);
    u.data.put(0b01, 2);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 48, 8), kYResultOK);

    const uint32_t background = f.rgba(181, 213, 254);
    const uint32_t red = f.color(76, 21 * 4, 63 * 4), blue = f.color(29, 63 * 4, 27 * 4);
    const uint32_t solid = f.color(150, 11 * 4, 5 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(f.pixel(x, y), kWhite);
            bool set = rowPixels[y] & (0x80 >> x);
            bool wholeRow = y >= 1 && y <= 4;
            EXPECT_EQ(f.pixel(8 + x, y), wholeRow || set ? kWhite : kBlack);
            EXPECT_EQ(f.pixel(16 + x, y), set ? kWhite : background);
            EXPECT_EQ(f.pixel(24 + x, y), y == 0 || set ? red : blue);
            EXPECT_EQ(f.pixel(32 + x, y), solid);
            EXPECT_EQ(f.pixel(40 + x, y), solid);
        }
    // A later update starts again from the defaults: a = 0, b = 1 is black.
    MVSTestFullUpdate again;
    putRunHeader(again.commands, 4, 1);
    again.data.put(0b01, 2);
    ASSERT_EQ(f.decode(again.message(), 0, 0, 8, 8), kYResultOK);
    EXPECT_EQ(f.pixel(3, 3), kBlack);
}

TEST(HVDecoderMVS, CopiesTakeThePreviousBlockOfTheWalkAndTheBlockAbove)
{
    MVSFixture f(32, 32);
    f.fillPattern();
    const std::vector<uint32_t> before = f.pixels();
    MVSTestFullUpdate u;
    // Rectangle (8, 8) 16 by 16: the first block copies itself, the second is white, the first
    // of the second row copies the last of the row above, the last copies the block above.
    putRunHeader(u.commands, 1, 1);
    putRunHeader(u.commands, 0, 1);
    putRunHeader(u.commands, 1, 1);
    putRunHeader(u.commands, 2, 1);
    ASSERT_EQ(f.decode(u.message(), 8, 8, 16, 16), kYResultOK);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (x < 16 && y < 16)
                EXPECT_EQ(f.pixel(x, y), before[size_t(y * 32 + x)]);
            else
                EXPECT_EQ(f.pixel(x, y), kWhite);
        }
    EXPECT_EQ(f.pixel(7, 16), before[7 + 16 * 32]) << "outside the rectangle";
    // Records: tiles are 4 a row; tile 9 copied from "tile - 1" at (16, 8), tile 10 from above.
    const HVMVSTileRecord* first = f.decoder->tileRecord(5);
    EXPECT_EQ(first->copySource, 4);
    EXPECT_EQ(first->copyX, 8);
    EXPECT_EQ(first->copyY, 8);
    EXPECT_EQ(f.decoder->tileRecord(6)->copySource, -1);
    const HVMVSTileRecord* rowStart = f.decoder->tileRecord(9);
    EXPECT_EQ(rowStart->copySource, 8);
    EXPECT_EQ(rowStart->copyX, 16);
    EXPECT_EQ(rowStart->copyY, 8);
    const HVMVSTileRecord* above = f.decoder->tileRecord(10);
    EXPECT_EQ(above->copySource, 6);
    EXPECT_EQ(above->copyX, 16);
    EXPECT_EQ(above->copyY, 8);
    EXPECT_EQ(above->frame, first->frame);
}

TEST(HVDecoderMVS, PartialBlocksAndRunsEndWithTheRectangle)
{
    MVSFixture f(32, 16);
    f.fillPattern();
    const std::vector<uint32_t> before = f.pixels();
    LogCapture logs;
    MVSTestFullUpdate u;
    // Three blocks at 0, 8 and 16 of a 20-wide rectangle; the run announces ten.
    putRunHeader(u.commands, 0, 10);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 20, 5), kYResultOK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(f.pixel(x, y), x < 20 && y < 5 ? kWhite : before[size_t(y * 32 + x)]) << x << "," << y;
    EXPECT_EQ(f.decoder->tileRecord(2)->frame, 1) << "the partial block's tile is one whole record";
    EXPECT_EQ(f.decoder->tileRecord(3)->frame, 0);
    EXPECT_FALSE(logs.contains("HVDecoderMVS", kYLogLevelInfo, "EOS marker")) << "the marker follows the last block";
    u.marker = false;
    u.data.put(0x42, 8);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 20, 5), kYResultOK);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelInfo, "EOS marker 42 @"));
}

TEST(HVDecoderMVS, DCTBlocksFollowCutsPredictionsAndRepeats)
{
    MVSFixture f(48, 8);
    MVSTestFullUpdate u;
    u.cutA = 20;
    u.cutB = 0;
    putRunHeader(u.commands, 5, 6);
    // A repeat before any DCT block of the update: all coefficients zero.
    u.data.putBit(1);
    // Cut A (20): positions 1..19 times 2, from 20 on times 8.
    putDCTBlock(u.data, {0, -3, 5, -10, {{1, 3}, {2, -1}, {19, 7}, {20, 1}, {63, -2}}});
    // Cut B (0) with the chroma DCs of the block before: times 16 everywhere.
    putDCTBlock(u.data, {3, 0, 0, 4, {{1, 1}, {5, -17}, {6, 143}}});
    // A repeat of that block.
    u.data.putBit(1);
    // Cut A again, a long run: 6 + 7 + 7 + 2 = 22 positions skipped from position 2.
    MVSBitWriter& d = u.data;
    d.putBit(0);
    d.put(0, 2);
    putExpandDC(d, 1);
    putExpandDC(d, -1);
    putExpandDC(d, 0);
    d.putBit(0), d.put(2, 2);           // position 1: +1 unit
    d.putBit(0), d.put(1, 2), d.putBit(1), d.put(3, 2), d.put(7, 3), d.put(7, 3), d.put(2, 3); // run 22
    d.putBit(0), d.put(3, 2);           // position 24: -1 unit
    d.putBit(0), d.put(1, 2), d.putBit(1), d.put(1, 2); // four zeros: 25..28
    d.putBit(1), putHighMagnitude(d, 9); // position 29
    d.putBit(0), d.put(1, 2), d.putBit(0); // end of block
    // A long run that reaches position 64: the block ends, its record is not written.
    d.putBit(0);
    d.put(2, 2);
    putExpandDC(d, 0);
    d.putBit(0), d.put(2, 2);                   // position 1
    d.putBit(0), d.put(1, 2), d.putBit(1), d.put(3, 2); // a long run from 2: 6 + 7 * 8 + 0
    for (int i = 0; i < 8; ++i)
        d.put(7, 3);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 48, 8), kYResultOK);

    MVSCoefficients zero;
    f.expectBlock(0, 0, zero);
    MVSCoefficients second;
    second.dc(10, 2 * (0 - -3), 2 * (0 - 5));
    second.set(1, 6).set(2, -2).set(19, 14).set(20, 8).set(63, -16);
    f.expectBlock(8, 0, second);
    const HVMVSTileRecord* record = f.decoder->tileRecord(1);
    EXPECT_EQ(record->cut, 20);
    EXPECT_EQ(record->luma[0], 10);
    EXPECT_EQ(record->luma[1], 6);
    EXPECT_EQ(record->luma[19], 14);
    EXPECT_EQ(record->luma[20], 8);
    EXPECT_EQ(record->luma[63], -16);
    EXPECT_EQ(record->cbDC, 6);
    EXPECT_EQ(record->crDC, -10);
    EXPECT_EQ(record->cbCount, 1);
    MVSCoefficients third;
    third.dc(6, 6, -10);
    third.set(1, 16).set(5, -272).set(6, 2288);
    f.expectBlock(16, 0, third);
    f.expectBlock(24, 0, third);
    EXPECT_EQ(f.decoder->tileRecord(3)->cut, 0) << "the repeat copies the record";
    EXPECT_EQ(f.decoder->tileRecord(3)->luma[6], int8_t(2288 & 0xFF));
    // Chroma DC: 2 * (6 / 2 - 1) and 2 * (-10 / 2 + 1); luma DC 6 - 0.
    MVSCoefficients fifth;
    fifth.dc(6, 4, -8);
    fifth.set(1, 2).set(24, -8).set(29, 72);
    f.expectBlock(32, 0, fifth);
    MVSCoefficients sixth;
    sixth.dc(6, 4, -8);
    sixth.set(1, 2);
    f.expectBlock(40, 0, sixth);
    EXPECT_EQ(f.decoder->tileRecord(5)->cbCount, 0) << "a block ended by a long run leaves its record";
    EXPECT_EQ(f.decoder->tileRecord(5)->frame, 1);
}

TEST(HVDecoderMVS, CacheReferencesAndStrictness)
{
    MVSFixture f(32, 8);
    LogCapture logs;
    // Index 0 always passes and restores the empty slot: flat grey.
    MVSTestFullUpdate zero;
    putRunHeader(zero.commands, 6, 1);
    zero.data.put(0, 16);
    ASSERT_EQ(f.decode(zero.message(), 0, 0, 8, 8), kYResultOK);
    EXPECT_EQ(f.pixel(4, 4), f.rgba(128, 128, 128));

    auto unknownAfterWhite = [] {
        MVSTestFullUpdate u;
        putRunHeader(u.commands, 0, 1);
        putRunHeader(u.commands, 6, 1);
        u.data.put(500, 16);
        putRunHeader(u.commands, 3, 1);
        u.data.put(0, 8);
        for (int i = 0; i < 8; ++i)
            u.data.put(0, 8);
        return u.message();
    };
    f.fillPattern();
    EXPECT_EQ(f.decode(unknownAfterWhite(), 0, 0, 24, 8), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "error: bad cacheIndex = 500, cacheEntries = 0."));
    EXPECT_EQ(f.pixel(0, 0), kWhite) << "blocks written before the failure stay";
    EXPECT_NE(f.pixel(8, 0), kWhite);
    // Not strict: the block shows the previous block's pixels and the update goes on.
    f.decoder->setStrictCacheIndex(false);
    f.fillPattern();
    EXPECT_EQ(f.decode(unknownAfterWhite(), 0, 0, 24, 8), kYResultOK);
    EXPECT_EQ(f.pixel(8, 0), kWhite);
    EXPECT_EQ(f.pixel(15, 7), kWhite);
    EXPECT_EQ(f.pixel(16, 0), kBlack);
    // Above 64,999 fails however many entries there are.
    f.decoder->setStrictCacheIndex(true);
    MVSTestFullUpdate high;
    putRunHeader(high.commands, 6, 1);
    high.data.put(65000, 16);
    EXPECT_EQ(f.decode(high.message(), 0, 0, 8, 8), kYResultFBInvalidMessageFormat);
}

TEST(HVDecoderMVS, PixelFormatsWriteTheirOwnOrder)
{
    for (YBitmapPixelFormat format : {kYBitmapFormatRGBA32, kYBitmapFormatRGB555, kYBitmapFormatBGRA32,
                                      kYBitmapFormatRGB565}) {
        SCOPED_TRACE(format);
        MVSFixture f(16, 8, format);
        MVSTestFullUpdate u;
        putRunHeader(u.commands, 4, 1);
        u.data.put(0b00, 2);
        putColor(u.data, 76, 21, 63);
        putRunHeader(u.commands, 5, 1);
        putDCTBlock(u.data, {0, -7, 9, -20, {{1, 4}, {2, -3}}});
        ASSERT_EQ(f.decode(u.message(), 0, 0, 16, 8), kYResultOK);
        // Expected colours as R, G, B bytes, from the conversions with R first.
        EXPECT_EQ(f.pixel(2, 2), f.color(76, 84, 252));
        MVSCoefficients dct;
        dct.dc(20, 14, -18);
        dct.set(1, 64).set(2, -48);
        f.expectBlock(8, 0, dct);
    }
}

TEST(HVDecoderMVS, QuantisationUpdateReplacesTablesWithoutTheLock)
{
    MVSFixture f(16, 8);
    std::vector<uint8_t> message(129);
    for (int i = 1; i < 129; ++i)
        message[size_t(i)] = uint8_t(i < 65 ? i : 255 - i);
    message[0] = 2;
    // Decoded through a layer that counts its locks: the tables change without one.
    auto counting = YMake<MVSCountingLayer>(f.framebuffer.get());
    EXPECT_EQ(f.decoder->decode(message.data(), int64_t(message.size()), counting.get(), 0, 0, 16, 8), kYResultOK);
    EXPECT_EQ(counting->locks, 0);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(f.decoder->tables().lumaQuantization[i], (i + 1) * 16);
        EXPECT_EQ(f.decoder->tables().chromaQuantization[i], (255 - 65 - i) * 16);
    }
    // A DC of 1 now uses the new luma entry 1 * 16.
    MVSTestFullUpdate u;
    putRunHeader(u.commands, 5, 1);
    putDCTBlock(u.data, {0, 0, 0, -1, {}});
    const std::vector<uint8_t> full = u.message();
    EXPECT_EQ(f.decoder->decode(full.data(), int64_t(full.size()), counting.get(), 0, 0, 8, 8), kYResultOK);
    EXPECT_EQ(counting->locks, 1) << "a full update holds the lock once, for all of it";
    EXPECT_EQ(counting->unlocks, 1);
    MVSCoefficients dc;
    dc.dc(1, 0, 0);
    f.expectBlock(0, 0, dc);

    LogCapture logs;
    message.pop_back();
    EXPECT_EQ(f.decode(message, 0, 0, 16, 8), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "error: quantization update size mismatch: 128 != 129."));
}

TEST(HVDecoderMVS, RefusedMessagesLeaveTheFramebuffer)
{
    MVSFixture f(16, 16);
    f.fillPattern();
    const std::vector<uint8_t> white = [] {
        MVSTestFullUpdate u;
        putRunHeader(u.commands, 0, 4);
        return u.message();
    }();
    auto withOffset = [&](uint32_t offset) {
        std::vector<uint8_t> m = white;
        m[3] = uint8_t(offset >> 16), m[4] = uint8_t(offset >> 8), m[5] = uint8_t(offset);
        return m;
    };
    LogCapture logs;
    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        YResult result;
    };
    const Case cases[] = {
        {"empty", {}, kYResultFBInvalidMessageFormat},
        {"unknown type", {3, 0, 0}, kYResultFBInvalidMessageFormat},
        {"short header", {0, 0, 0, 0, 0}, kYResultFBInvalidMessageFormat},
        {"offset below 6", withOffset(5), kYResultFBInvalidMessageFormat},
        {"offset beyond the message", withOffset(uint32_t(white.size() + 1)), kYResultFBInvalidMessageFormat},
        {"short partial update", {1, 0}, kYResultFBInvalidMessageFormat},
    };
    const std::vector<uint32_t> before = f.pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.decode(c.message, 0, 0, 16, 16), c.result);
        EXPECT_EQ(f.pixels(), before);
    }
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "error: unknown update type."));
    {
        ConsoleCapture console;
        EXPECT_EQ(f.decode(white, 0, -8, 16, 16), kYResultOK);
        EXPECT_NE(console.text().find("neg xy 0!"), std::string::npos) << console.text();
    }
    EXPECT_EQ(f.pixels(), before);
    // The offset at the message's end: no data bits at all, every block still walked.
    EXPECT_EQ(f.decode(withOffset(uint32_t(white.size())), 0, 0, 16, 16), kYResultOK);
    EXPECT_EQ(f.pixel(15, 15), kWhite);
    // A framebuffer without a bitmap has no format the codec writes.
    auto bare = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> bareLayer = HVGLFrameBufferLayer::create(bare.get());
    EXPECT_EQ(f.decoder->decode(white.data(), int64_t(white.size()), bareLayer.get(), 0, 0, 8, 8), kYResultFail);
}
