// Partial updates against streams written from the format: refinement at both kinds of cut, the
// chroma counts, cache storage and its ring, re-copies, cache references, the end marker, and
// messages cut at every byte.

#include "Engine/MVS/HVDecoderMVSTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// A full update of `count` DCT blocks with the chroma DCs kept at 0 and the luma DC going up by
// one a block, each with the given coefficient units.
std::vector<uint8_t> partialTestDCTRun(int count, uint8_t cut, const std::vector<std::pair<int, int>>& units = {})
{
    MVSTestFullUpdate u;
    u.cutA = cut;
    putRunHeader(u.commands, 5, count);
    for (int i = 0; i < count; ++i)
        putDCTBlock(u.data, {2, 0, 0, -1, units});
    return u.message();
}

// The refinement of a block whose record has no AC coefficients to refine and chroma DCs of 0:
// m = 0 and one zero bit each for the Cr and Cb DCs (no AC with counts 0).
void putPlainRefine(MVSBitWriter& w)
{
    w.put(1, 2);
    w.put(0, 6);
    w.putBit(0);
    w.putBit(0);
}

MVSCoefficients& partialTestChroma(MVSCoefficients& c, int16_t* block, int zigzag, int16_t value)
{
    block[mvsTestFrequency(zigzag)] = value;
    return c;
}

} // namespace

TEST(HVDecoderMVSPartialUpdate, RefinementWithAFineCut)
{
    MVSFixture f(16, 8);
    MVSTestFullUpdate u;
    u.cutA = 20;
    putRunHeader(u.commands, 5, 1);
    putDCTBlock(u.data, {0, -3, 5, -10, {{1, 3}, {2, -1}, {20, 2}, {22, -1}}});
    ASSERT_EQ(f.decode(u.message(), 0, 0, 8, 8), kYResultOK);

    MVSBitWriter w;
    w.put(1, 2);
    w.put(22, 6); // positions 1..22
    w.putBit(1);  // 1: 6 + 1 (one-bit steps below the cut)
    w.putBit(1);  // 2: -2 - 1
    w.put(0b10, 2); // 3: fresh +1
    w.putBit(0);    // 4: fresh 0
    for (int k = 5; k < 19; ++k)
        w.putBit(0);
    w.put(0b11, 2);   // 19: fresh -1
    w.put(5, 3);      // 20: 16 + 5 (three-bit steps from the cut)
    putExpandDC(w, -7); // 21: fresh, ExpandDC
    w.put(5, 3);      // 22: -8 - 5
    w.putBit(1);      // Cr DC -10 - 1
    putHuffmanAC(w, {{0, 3}, {1, -2}}, true);
    w.putBit(0);      // Cb DC 6
    putHuffmanAC(w, {{4, 5}}, true);
    LogCapture logs;
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(10, 20, w), 0, 0, 8, 8), kYResultOK);
    EXPECT_FALSE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "eos marker"));

    MVSCoefficients c;
    c.dc(10, 6, -11);
    c.set(1, 7).set(2, -3).set(3, 1).set(19, -1).set(20, 21).set(21, -7).set(22, -13);
    partialTestChroma(c, c.cr, 1, 3);
    partialTestChroma(c, c.cr, 3, -2);
    partialTestChroma(c, c.cb, 5, 5);
    f.expectBlock(0, 0, c);
    ASSERT_EQ(f.decoder->cacheEntryCount(), 1);
    ASSERT_EQ(f.decoder->cacheWritePosition(), 1);
    const HVMVSCacheEntry& entry = f.decoder->cacheEntry(1);
    const int8_t luma[23] = {10, 7, -3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 21, -7, -13};
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(entry.luma[k], k < 23 ? luma[k] : 0) << k;
    EXPECT_EQ(entry.cr[0], -11);
    EXPECT_EQ(entry.cr[1], 3);
    EXPECT_EQ(entry.cr[3], -2);
    EXPECT_EQ(entry.cb[0], 6);
    EXPECT_EQ(entry.cb[5], 5);
    // The record is left as the full update wrote it.
    EXPECT_EQ(f.decoder->tileRecord(0)->luma[1], 6);
}

TEST(HVDecoderMVSPartialUpdate, RefinementWithCoarseCutsAndNoPositions)
{
    MVSFixture f(24, 8);
    MVSTestFullUpdate u;
    u.cutA = 10;
    u.cutB = 0;
    putRunHeader(u.commands, 5, 3);
    putDCTBlock(u.data, {2, 0, 0, -4, {{1, -1}, {12, 1}}}); // cut 10: -8 and 16
    putDCTBlock(u.data, {3, 0, 0, 0, {{1, 2}}});            // cut 0: 32
    putDCTBlock(u.data, {2, 0, 0, 1, {{1, 5}, {7, 3}}});    // refined with m = 0
    ASSERT_EQ(f.decode(u.message(), 0, 0, 24, 8), kYResultOK);

    MVSBitWriter w;
    w.put(1, 2);
    w.put(12, 6);
    w.put(5, 3); // 1: -8 - 5 (three bits below a coarse cut)
    putExpandDC(w, 40); // 2: fresh
    for (int k = 3; k < 12; ++k)
        putExpandDC(w, 0);
    w.put(9, 4); // 12: 16 + 9 (four bits from the cut)
    w.put(0, 2); // chroma DCs of 0, read afresh, no AC
    w.put(1, 2);
    w.put(1, 6);
    w.put(15, 4); // cut 0: 32 + 15
    w.put(0, 2);
    w.put(1, 2);
    w.put(0, 6); // m = 0: only the DC
    w.put(0, 2);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, w), 0, 0, 24, 8), kYResultOK);
    MVSCoefficients first;
    first.dc(4, 0, 0);
    first.set(1, -13).set(2, 40).set(12, 25);
    f.expectBlock(0, 0, first);
    MVSCoefficients second;
    second.dc(4, 0, 0);
    second.set(1, 47);
    f.expectBlock(8, 0, second);
    MVSCoefficients third;
    third.dc(3, 0, 0);
    f.expectBlock(16, 0, third);
    EXPECT_EQ(f.decoder->cacheEntryCount(), 3);
    EXPECT_EQ(f.decoder->cacheEntry(3).luma[1], 0);
}

TEST(HVDecoderMVSPartialUpdate, ChromaCountsCheckAndCap)
{
    MVSFixture f(16, 8);
    ASSERT_EQ(f.decode(partialTestDCTRun(1, 0), 0, 0, 8, 8), kYResultOK);
    // Counts of 200 act as 64: a Cr coefficient at scan position 64 ends the Cr block.
    MVSBitWriter capped;
    capped.put(1, 2);
    capped.put(0, 6);
    capped.putBit(0);
    putHuffmanAC(capped, {{48 + 15, 9}}, false);
    capped.putBit(0);
    putHuffmanAC(capped, {{62, -1}}, true);
    LogCapture logs;
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(200, 200, capped), 0, 0, 8, 8), kYResultOK);
    EXPECT_FALSE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "eos marker")) << "every bit was read in step";
    MVSCoefficients c;
    c.dc(1, 0, 0);
    c.cr[63] = 9;
    c.cb[mvsTestFrequency(63)] = -1;
    f.expectBlock(0, 0, c);

    // A tile that never had a DCT block fails after its check; the block before stays.
    f.fillPattern();
    const uint32_t untouched = f.pixel(12, 4);
    MVSBitWriter two;
    putPlainRefine(two);
    putPlainRefine(two);
    EXPECT_EQ(f.decode(mvsTestPartialUpdate(0, 0, two), 0, 0, 16, 8), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "PartialUpdate: error: chroma2Count 0, tileIndex 1."));
    MVSCoefficients plain;
    plain.dc(1, 0, 0);
    f.expectBlock(0, 0, plain);
    EXPECT_EQ(f.pixel(12, 4), untouched);
    EXPECT_EQ(f.decoder->cacheEntryCount(), 2) << "the entry stored before the failure stays";
}

TEST(HVDecoderMVSPartialUpdate, CacheReferencesRestoreStoredEntries)
{
    // 512 tiles with luma DCs 1..512, refined in order: slot k holds the DC of tile k - 1.
    MVSFixture f(256, 128);
    ASSERT_EQ(f.decode(partialTestDCTRun(512, 0), 0, 0, 256, 128), kYResultOK);
    MVSBitWriter all;
    for (int i = 0; i < 512; ++i)
        putPlainRefine(all);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, all), 0, 0, 256, 128), kYResultOK);
    ASSERT_EQ(f.decoder->cacheEntryCount(), 512);
    auto dcBlock = [](int dc) {
        MVSCoefficients c;
        c.dc(int8_t(dc), 0, 0);
        return c;
    };
    // A full update: index 500, then the next one, 501.
    MVSTestFullUpdate u;
    putRunHeader(u.commands, 6, 1);
    u.data.put(500, 16);
    putRunHeader(u.commands, 7, 1);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 16, 8), kYResultOK);
    f.expectBlock(0, 0, dcBlock(500));
    f.expectBlock(8, 0, dcBlock(501));
    // A partial update: an explicit index, the next one, and one beyond the stored entries.
    MVSBitWriter w;
    w.put(3, 2), w.putBit(0), w.put(7, 16);
    w.put(3, 2), w.putBit(1);
    w.put(0, 2);
    w.put(3, 2), w.putBit(0), w.put(513, 16);
    LogCapture logs;
    EXPECT_EQ(f.decode(mvsTestPartialUpdate(0, 0, w), 0, 8, 32, 8), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "error: bad cacheIndex = 513, cacheEntries = 512."));
    f.expectBlock(0, 8, dcBlock(7));
    f.expectBlock(8, 8, dcBlock(8));
    f.expectBlock(16, 8, dcBlock(35)); // kind 0 leaves the block its refinement wrote
}

TEST(HVDecoderMVSPartialUpdate, CacheRingWrapsToSlotOne)
{
    // 1000 by 520: 8,125 tiles; eight refinement passes store exactly 65,000 entries.
    MVSFixture f(1000, 520);
    MVSTestFullUpdate repeats;
    putRunHeader(repeats.commands, 5, 8125);
    putDCTBlock(repeats.data, {2, 0, 0, 0, {}});
    for (int i = 1; i < 8125; ++i)
        repeats.data.putBit(1);
    ASSERT_EQ(f.decode(repeats.message(), 0, 0, 1000, 520), kYResultOK);
    MVSBitWriter pass;
    for (int i = 0; i < 8125; ++i)
        putPlainRefine(pass);
    const std::vector<uint8_t> plain = mvsTestPartialUpdate(0, 0, pass);
    for (int n = 0; n < 7; ++n)
        ASSERT_EQ(f.decode(plain, 0, 0, 1000, 520), kYResultOK);
    ASSERT_EQ(f.decoder->cacheEntryCount(), 56875);
    MVSTestFullUpdate probe;
    putRunHeader(probe.commands, 6, 1);
    probe.data.put(64999, 16);
    EXPECT_EQ(f.decode(probe.message(), 0, 0, 8, 8), kYResultFBInvalidMessageFormat) << "not stored yet";
    // The last pass ends with a refinement of its own: position 1 read afresh as 5.
    MVSBitWriter last;
    for (int i = 0; i < 8124; ++i)
        putPlainRefine(last);
    last.put(1, 2);
    last.put(1, 6);
    putExpandDC(last, 5);
    last.put(0, 2);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, last), 0, 0, 1000, 520), kYResultOK);
    EXPECT_EQ(f.decoder->cacheEntryCount(), 65000);
    EXPECT_EQ(f.decoder->cacheWritePosition(), 1);
    EXPECT_EQ(f.decoder->cacheEntry(1).luma[1], 5);
    EXPECT_EQ(f.decoder->cacheEntry(64999).luma[1], 0);
    EXPECT_EQ(f.decoder->cacheEntry(0).luma[0], 0) << "slot 0 is never written";
    EXPECT_EQ(f.decode(probe.message(), 0, 0, 8, 8), kYResultOK);
    MVSBitWriter one;
    putPlainRefine(one);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, one), 0, 0, 8, 8), kYResultOK);
    EXPECT_EQ(f.decoder->cacheEntryCount(), 65001);
    EXPECT_EQ(f.decoder->cacheWritePosition(), 2);
}

TEST(HVDecoderMVSPartialUpdate, RecopyFollowsTheSourceOfTheSameFullUpdate)
{
    MVSFixture f(24, 8);
    MVSTestFullUpdate u;
    putRunHeader(u.commands, 5, 1);
    putDCTBlock(u.data, {2, 0, 0, -20, {}});
    putRunHeader(u.commands, 1, 1);
    ASSERT_EQ(f.decode(u.message(), 0, 0, 16, 8), kYResultOK);
    // Refine tile 0 with a new coefficient, then redo tile 1's copy.
    MVSBitWriter w;
    w.put(1, 2);
    w.put(1, 6);
    putExpandDC(w, 6);
    w.put(0, 2);
    w.put(2, 2);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, w), 0, 0, 16, 8), kYResultOK);
    MVSCoefficients refined;
    refined.dc(20, 0, 0);
    refined.set(1, 6);
    f.expectBlock(0, 0, refined);
    f.expectBlock(8, 0, refined);
    // A later full update visits tile 0 only: the copy of tile 1 is no longer redone.
    MVSTestFullUpdate again;
    putRunHeader(again.commands, 5, 1);
    putDCTBlock(again.data, {2, 0, 0, 30, {}});
    ASSERT_EQ(f.decode(again.message(), 0, 0, 8, 8), kYResultOK);
    ASSERT_EQ(f.decode(mvsTestPartialUpdate(0, 0, [] {
                  MVSBitWriter b;
                  b.put(0, 2);
                  b.put(2, 2);
                  return b;
              }()),
                       0, 0, 16, 8),
              kYResultOK);
    f.expectBlock(8, 0, refined);
    MVSCoefficients later;
    later.dc(-30, 0, 0);
    f.expectBlock(0, 0, later);
}

TEST(HVDecoderMVSPartialUpdate, EndMarkerIsOnlyChecked)
{
    MVSFixture f(8, 8);
    LogCapture logs;
    MVSBitWriter w;
    w.put(0, 2); // the one block is left as it is
    w.put('m', 8);
    w.put('x', 8);
    w.put('s', 8);
    std::vector<uint8_t> message = {1, 0, 0};
    message.insert(message.end(), w.bytes().begin(), w.bytes().end());
    EXPECT_EQ(f.decode(message, 0, 0, 8, 8), kYResultOK);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "warning: eos marker1 78 instead of 0x76 @"));
    EXPECT_FALSE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "eos marker0"));
    EXPECT_FALSE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "eos marker2"));
}

TEST(HVDecoderMVSPartialUpdate, MessagesCutAtEveryByte)
{
    // A full update with every block type and a partial update with every kind, each cut at
    // every length: no read past the cut (the fixture passes exactly the bytes), a clear result,
    // and a full update refused from the first block the cut leaves without all of its bits: the
    // blocks before it are written, and only a cut into the end marker still decodes.
    MVSFixture f(48, 16);
    MVSTestFullUpdate u;
    u.cutA = 20;
    const int types[] = {5, 1, 0, 2, 5, 6, 7, 3, 4, 5, 4, 5};
    for (int type : types)
        putRunHeader(u.commands, type, 1);
    putDCTBlock(u.data, {0, 3, -2, -60, {{1, 20}, {4, -1}, {9, 40}, {30, 3}}});
    const int64_t firstBlockBits = u.data.bitCount();
    putDCTBlock(u.data, {3, 0, 0, 7, {{2, 2}, {63, 1}}});
    u.data.put(0, 16);
    u.data.put(0x0F, 8), u.data.put(0xA5, 8), u.data.put(0x5A, 8), u.data.put(0x3C, 8), u.data.put(0xC3, 8);
    u.data.put(0b10, 2), putColor(u.data, 200, 10, 50), putColor(u.data, 20, 40, 10), u.data.put(0x80, 8);
    for (int i = 0; i < 7; ++i)
        u.data.put(0x55, 8);
    putDCTBlock(u.data, {1, 1, 1, 1, {{6, -100}}});
    u.data.put(0b00, 2), putColor(u.data, 90, 20, 30);
    putDCTBlock(u.data, {0, -1, 1, 2, {{3, 5}, {40, -2}}});
    const std::vector<uint8_t> full = u.message();
    MVSBitWriter w;
    putPlainRefine(w);
    w.put(2, 2);
    w.put(3, 2), w.putBit(0), w.put(1, 16);
    w.put(3, 2), w.putBit(1);
    w.put(1, 2), w.put(63, 6);
    for (int k = 1; k < 64; ++k)
        w.put(k % 3, 2);
    w.putBit(1), w.putBit(1);
    putHuffmanAC(w, {{0, 100}, {3, -7}, {20, 1}}, true);
    w.putBit(0);
    putHuffmanAC(w, {{1, 1}}, true);
    const std::vector<uint8_t> partial = mvsTestPartialUpdate(30, 30, w);

    f.decoder->setStrictCacheIndex(false);
    for (const std::vector<uint8_t>* message : {&full, &partial}) {
        for (size_t length = 0; length <= message->size(); ++length) {
            SCOPED_TRACE(testing::Message() << "type " << int((*message)[0]) << " cut at " << length);
            // A fresh full update first, so the partial update has records to refine.
            ASSERT_EQ(f.decode(full, 0, 0, 48, 16), kYResultOK);
            f.framebuffer->fillRectRGBA(0xFF102030u, YIntRect{0, 0, 48, 16});
            std::vector<uint8_t> cut(message->begin(), message->begin() + std::ptrdiff_t(length));
            YResult result = f.decode(cut, 0, 0, 48, 16);
            EXPECT_TRUE(result == kYResultOK || result == kYResultFBInvalidMessageFormat) << result;
            if (message != &full) continue;
            // Cuts before the data stream's offset are refused whole.
            const size_t offset = size_t(full[3]) << 16 | size_t(full[4]) << 8 | full[5];
            const int64_t dataBits = length >= offset ? int64_t(length - offset) * 8 : -1;
            EXPECT_EQ(result == kYResultOK, dataBits >= u.data.bitCount());
            EXPECT_EQ(f.pixel(0, 0) != 0xFF102030u, dataBits >= firstBlockBits);
        }
    }
}
