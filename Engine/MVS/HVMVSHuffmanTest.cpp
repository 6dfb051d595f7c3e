// Huffman decoding of chroma AC coefficients with the derived standard table: coefficients,
// ZRL and end of block, the count and the padded scan order, an over-long code, and the checks
// of table building.

#include "Engine/MVS/HVMVSHuffman.h"
#include "Engine/MVS/HVMVSTables.h"
#include "Engine/MVS/HVMVSTestWriter.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace halvane::test;

namespace {

struct HuffmanFixture {
    HuffmanFixture() : tables(std::make_unique<HVMVSTables>()) { EXPECT_EQ(HVMVSTablesBuild(tables.get()), 0); }
    // Decodes the stream into a fresh block and returns the bits that follow (8 of them).
    uint32_t decode(const MVSBitWriter& w, int32_t count)
    {
        bytes = w.bytes();
        HVMVSBitReader reader;
        HVMVSBitReaderInit(&reader, bytes.data(), bytes.data() + bytes.size());
        std::memset(block, 0, sizeof block);
        mvs_jpeg_decode_ac(tables.get(), &reader, block, count);
        return BitReadBits(&reader, 8);
    }
    std::unique_ptr<HVMVSTables> tables;
    std::vector<uint8_t> bytes;
    int16_t block[64];
};

} // namespace

TEST(HVMVSHuffman, StandardCodesAreTheTableOnes)
{
    // Known codes of table K.5: EOB 1010, ZRL 11111111001, 0x01 00, 0x02 01, 0x03 100.
    const auto& codes = mvsTestACCodes();
    EXPECT_EQ(codes[0x00], (std::pair<uint32_t, int>{0b1010, 4}));
    EXPECT_EQ(codes[0xF0], (std::pair<uint32_t, int>{0b11111111001, 11}));
    EXPECT_EQ(codes[0x01], (std::pair<uint32_t, int>{0b00, 2}));
    EXPECT_EQ(codes[0x03], (std::pair<uint32_t, int>{0b100, 3}));
    EXPECT_EQ(codes[0xFA], (std::pair<uint32_t, int>{0xFFFE, 16}));
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(HuffmanFixture().tables->scanOrder[k], mvsTestFrequency(k)) << k;
}

TEST(HVMVSHuffman, DecodesCoefficientsZeroRunsAndEndOfBlock)
{
    HuffmanFixture f;
    // Short codes (lookahead) and long ones (slow path): sizes 1..10, runs up to 15, a ZRL.
    MVSBitWriter w;
    putHuffmanAC(w, {{0, 5}, {2, -3}, {0, 1}, {0, -1}, {19, 1023}, {1, -700}, {15, 2}, {0, -60}}, true);
    w.put(0xA7, 8);
    EXPECT_EQ(f.decode(w, 64), 0xA7u) << "end of block ends the decoding before the following bits";
    int16_t expected[64] = {};
    expected[mvsTestFrequency(1)] = 5;
    expected[mvsTestFrequency(4)] = -3;
    expected[mvsTestFrequency(5)] = 1;
    expected[mvsTestFrequency(6)] = -1;
    expected[mvsTestFrequency(26)] = 1023;
    expected[mvsTestFrequency(28)] = -700;
    expected[mvsTestFrequency(44)] = 2;
    expected[mvsTestFrequency(45)] = -60;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(f.block[i], expected[i]) << "frequency " << i;
}

TEST(HVMVSHuffman, CountEndsTheBlockAndPositionsPast63LandOnTheLastFrequency)
{
    HuffmanFixture f;
    // Count 5 stops once position 5 is reached, without an end of block.
    MVSBitWriter five;
    putHuffmanAC(five, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, false);
    five.put(0x3C, 8);
    EXPECT_EQ(f.decode(five, 5), 0x3Cu);
    EXPECT_EQ(f.block[mvsTestFrequency(5)], 5);
    // Count 0 reads nothing.
    MVSBitWriter none;
    none.put(0x5A, 8);
    EXPECT_EQ(f.decode(none, 0), 0x5Au);
    // Three ZRLs (48) and a run of 15 put the coefficient at scan position 64: frequency 63.
    MVSBitWriter past;
    putHuffmanAC(past, {{48 + 15, -9}}, false);
    past.put(0xC3, 8);
    EXPECT_EQ(f.decode(past, 64), 0xC3u);
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(f.block[i], 0) << i;
    EXPECT_EQ(f.block[63], -9);
}

TEST(HVMVSHuffman, OverlongCodeWarnsAndEndsTheBlock)
{
    HuffmanFixture f;
    LogCapture logs;
    MVSBitWriter w;
    w.put(0xFFFF, 16);
    w.put(0xFFFF, 16);
    f.decode(w, 64);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelInfo, "warning: mvs_jpeg_huff_decode() bad huffman code."));
    for (int16_t c : f.block)
        ASSERT_EQ(c, 0);
}

TEST(HVMVSHuffman, BuildingRefusesInconsistentTables)
{
    LogCapture logs;
    HVMVSDerivedTable derived;
    EXPECT_EQ(mvs_jpeg_make_derived_tbl(nullptr, false, &derived), kYResultFBDecoderInternalError);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "htbl == NULL."));
    HVMVSHuffmanTable overrun = {};
    overrun.bits[16] = 200;
    overrun.bits[15] = 100;
    EXPECT_EQ(mvs_jpeg_make_derived_tbl(&overrun, false, &derived), kYResultFBDecoderInternalError);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "table overrun."));
    HVMVSHuffmanTable tooMany = {};
    tooMany.bits[1] = 3;
    EXPECT_EQ(mvs_jpeg_make_derived_tbl(&tooMany, false, &derived), kYResultFBDecoderInternalError);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "invalid code."));
    // Symbols above 15 are refused for a DC table only.
    EXPECT_EQ(mvs_jpeg_make_derived_tbl(&kHVMVSStandardACTable, true, &derived), kYResultFBDecoderInternalError);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "invalid sym."));
    EXPECT_EQ(mvs_jpeg_make_derived_tbl(&kHVMVSStandardACTable, false, &derived), kYResultOK);
}
