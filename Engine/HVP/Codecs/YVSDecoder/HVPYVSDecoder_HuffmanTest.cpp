// The Huffman coding of the YVS decoder on hand-written bit strings with the codes of T.81's
// annex K tables: symbols of the 8-bit look-up and of the slow path, DC values, AC bands with
// zero runs and their ends, the table checks and the failures.

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoderTestSupport.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSTables.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::LogCapture;

namespace {

// A stream of the bits of a string of '0' and '1' (spaces ignored), padded with zero bits to
// whole bytes plus `padBytes` bytes.
struct HuffmanTestStream {
    explicit HuffmanTestStream(const std::string& text, int padBytes = 2) : bytes(halvane::test::yvsBits(text))
    {
        bytes.insert(bytes.end(), size_t(padBytes), 0);
        reader.init(bytes.data(), int32_t(bytes.size()));
    }
    int64_t position() const { return int64_t(bytes.size()) * 8 - reader.bitsAvailable(); }

    std::vector<uint8_t> bytes;
    YBitStreamReader reader;
};

struct HuffmanTestDecoder {
    HuffmanTestDecoder() { decoder = YMake<HVPYVSDecoder>(); }
    const YVSHuffmanTable* table(HVPYVSDecoder::Table t) const { return &decoder->huffmanTable(t); }
    YSmartPtr<HVPYVSDecoder> decoder;
};

const char* const kHuffmanTestZeroRun = "11111111001"; // 0xF0 in the AC luminance table

} // namespace

TEST(HVPYVSHuffman, DefaultLuminanceSymbols)
{
    HuffmanTestDecoder d;
    const struct {
        const char* bits;
        uint8_t symbol;
        int64_t length;
    } cases[] = {
        {"1010", 0x00, 4}, {"00", 0x01, 2}, {"01", 0x02, 2}, {"100", 0x03, 3},
        {"1100", 0x11, 4}, {kHuffmanTestZeroRun, 0xF0, 11}, {"1111111111111110", 0xFA, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        HuffmanTestStream s(c.bits);
        uint8_t symbol = 0xEE;
        ASSERT_EQ(HVPYVSDecoder::decodeHuffmanSymbol(&s.reader, d.table(HVPYVSDecoder::kACLuma), &symbol), 0);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(s.position(), c.length);
    }
}

TEST(HVPYVSHuffman, DCValues)
{
    HuffmanTestDecoder d;
    const struct {
        const char* bits;
        int16_t value;
        int64_t length;
    } cases[] = {
        {"100 010", -5, 6}, {"100 101", 5, 6}, {"00", 0, 2}, {"010 0", -1, 4}, {"010 1", 1, 4},
        {"111111110 11111111111", 2047, 20}, {"111111110 00000000000", -2047, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        HuffmanTestStream s(c.bits);
        int16_t value = 99;
        ASSERT_EQ(HVPYVSDecoder::decodeDC(&s.reader, d.table(HVPYVSDecoder::kDCLuma), &value), 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(s.position(), c.length);
    }
}

TEST(HVPYVSHuffman, RejectedTables)
{
    uint8_t symbols[256] = {};
    YVSHuffmanTable table;
    const struct {
        std::vector<std::pair<int, int>> counts; // (length, count)
        uint8_t firstSymbol;
        bool dcPasses, acPasses;
        const char* message;
    } cases[] = {
        {{{8, 200}, {9, 57}}, 0, false, false, "bad huffman table 1!"},
        {{{1, 3}}, 0, false, false, "bad huffman table 2!"},
        {{{1, 2}}, 0, false, false, "bad huffman table 2!"},
        {{{2, 1}}, 16, false, true, "bad huffman table 3!"},
        {{{7, 1}, {8, 255}}, 0, false, false, "bad huffman table 2!"},
        {{{7, 1}, {8, 253}}, 0, true, true, nullptr},
        {{{9, 255}, {10, 1}}, 0, true, true, nullptr},
    };
    for (const auto& c : cases) {
        uint8_t counts[17] = {};
        for (auto [length, count] : c.counts)
            counts[length] = uint8_t(count);
        symbols[0] = c.firstSymbol;
        for (bool dc : {true, false}) {
            SCOPED_TRACE(testing::Message() << (c.message ? c.message : "valid") << (dc ? " as DC" : " as AC"));
            LogCapture log;
            EXPECT_EQ(HVPYVSDecoder::buildHuffmanTable(counts, symbols, dc, &table), dc ? c.dcPasses : c.acPasses);
            if (c.message && !(dc ? c.dcPasses : c.acPasses))
                EXPECT_TRUE(log.contains("YVS_Huffman", kYLogLevelWarn, c.message));
        }
    }
}

TEST(HVPYVSHuffman, BandsAndTheirEnds)
{
    HuffmanTestDecoder d;
    const YVSHuffmanTable* ac = d.table(HVPYVSDecoder::kACLuma);
    {
        // 63 values of 1 fill positions 1 to 63: the band ends without an end of block.
        std::string bits;
        for (int k = 1; k < 64; ++k)
            bits += "00 1 ";
        HuffmanTestStream s(bits + "1010");
        int16_t block[64] = {};
        ASSERT_EQ(HVPYVSDecoder::decodeAC(&s.reader, ac, block, 1, 64), 0);
        EXPECT_EQ(s.position(), 63 * 3);
        EXPECT_EQ(block[0], 0);
        for (int p = 1; p < 64; ++p)
            EXPECT_EQ(block[p], 1) << p;
    }
    {
        // Three zero runs, then run 2 size 1: 50 zeros and a 1-bit value, then end of block.
        HuffmanTestStream s(std::string(kHuffmanTestZeroRun) + kHuffmanTestZeroRun + kHuffmanTestZeroRun +
                            "11100 0 1010");
        int16_t block[64];
        std::fill(block, block + 64, int16_t(99));
        ASSERT_EQ(HVPYVSDecoder::decodeAC(&s.reader, ac, block, 1, 64), 0);
        EXPECT_EQ(s.position(), 3 * 11 + 6 + 4);
        EXPECT_EQ(block[0], 99);
        for (int k = 1; k < 64; ++k)
            EXPECT_EQ(block[kHVPYVSCodingOrder[k]], k == 51 ? -1 : 0) << k;
    }
    {
        // An end of block clears the rest of the band only.
        HuffmanTestStream s("01 10 1010");
        int16_t block[64];
        std::fill(block, block + 64, int16_t(7));
        ASSERT_EQ(HVPYVSDecoder::decodeAC(&s.reader, ac, block, 8, 16), 0);
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(block[kHVPYVSCodingOrder[k]], k == 8 ? 2 : (k > 8 && k < 16) ? 0 : 7) << k;
    }
}

TEST(HVPYVSHuffman, Failures)
{
    HuffmanTestDecoder d;
    const YVSHuffmanTable* ac = d.table(HVPYVSDecoder::kACLuma);
    int16_t block[64] = {};
    {
        // A symbol starting within the last 7 bits fails, though "00" would fit.
        HuffmanTestStream s("0", 1);
        s.reader.skipBits(9);
        LogCapture log;
        uint8_t symbol = 0;
        EXPECT_EQ(HVPYVSDecoder::decodeHuffmanSymbol(&s.reader, ac, &symbol), -10);
        EXPECT_TRUE(log.contains("YVS_Huffman", kYLogLevelDebug, "slow check!"));
    }
    {
        // A code that is still none at 16 bits, cut by the end of the data.
        HuffmanTestStream s("11111111 11111111", 0);
        uint8_t symbol = 0;
        EXPECT_EQ(HVPYVSDecoder::decodeHuffmanSymbol(&s.reader, ac, &symbol), -10);
    }
    {
        // Extra bits cut by the end of the data.
        HuffmanTestStream s("11111110 0", 0);
        int16_t value = 0;
        EXPECT_EQ(HVPYVSDecoder::decodeDC(&s.reader, d.table(HVPYVSDecoder::kDCLuma), &value), -10);
    }
    {
        // No code of 16 bits or fewer: symbol 0 and decoding goes on.
        HuffmanTestStream s("11111111 11111111 11111111");
        LogCapture log;
        uint8_t symbol = 0xEE;
        EXPECT_EQ(HVPYVSDecoder::decodeHuffmanSymbol(&s.reader, ac, &symbol), 0);
        EXPECT_EQ(symbol, 0);
        EXPECT_TRUE(log.contains("YVS_Huffman", kYLogLevelWarn, "bad huff input!"));
    }
    {
        // Five zero runs and a value: coding position 81 is past the order table.
        std::string bits;
        for (int i = 0; i < 5; ++i)
            bits += kHuffmanTestZeroRun;
        HuffmanTestStream s(bits + "00 1");
        EXPECT_EQ(HVPYVSDecoder::decodeAC(&s.reader, ac, block, 1, 64), -1);
    }
    {
        // Four zero runs and run 14 from position 1 land on 79, the last entry: accepted.
        uint8_t counts[17] = {};
        uint8_t symbols[256] = {0xF0, 0xE1};
        counts[2] = 2;
        YVSHuffmanTable table;
        ASSERT_TRUE(HVPYVSDecoder::buildHuffmanTable(counts, symbols, false, &table));
        HuffmanTestStream s("00 00 00 00 01 1");
        EXPECT_EQ(HVPYVSDecoder::decodeAC(&s.reader, &table, block, 1, 64), 0);
        EXPECT_EQ(block[63], 1);
    }
    {
        // A symbol of size 0 other than end of block and zero run.
        uint8_t counts[17] = {};
        uint8_t symbols[256] = {0x10, 0x01};
        counts[1] = 1;
        counts[2] = 1;
        YVSHuffmanTable table;
        ASSERT_TRUE(HVPYVSDecoder::buildHuffmanTable(counts, symbols, false, &table));
        HuffmanTestStream s("0");
        EXPECT_EQ(HVPYVSDecoder::decodeAC(&s.reader, &table, block, 1, 64), -1);
    }
}
