// The bit codes of the MVS streams: the unary limit, ExpandDC, both magnitude codes at the ends
// of their ranges and at their limits, the block run header, and reading past the stream's end.

#include "Engine/MVS/HVMVSCodes.h"
#include "Engine/MVS/HVMVSTestWriter.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace halvane::test;

namespace {

// Bits written as a string of '0' and '1'.
std::vector<uint8_t> bitsOf(const std::string& text)
{
    MVSBitWriter w;
    for (char c : text)
        w.putBit(c == '1');
    return w.bytes();
}

struct CodesReader {
    explicit CodesReader(std::vector<uint8_t> stream) : bytes(std::move(stream))
    {
        HVMVSBitReaderInit(&reader, bytes.data(), bytes.data() + bytes.size());
    }
    std::vector<uint8_t> bytes;
    HVMVSBitReader reader;
};

} // namespace

TEST(HVMVSCodes, UnaryStopsAtItsLimit)
{
    // Nineteen ones and a zero read the same as twenty ones: both the invalid 20.
    CodesReader nineteen(bitsOf(std::string(19, '1') + "0" + "1"));
    EXPECT_EQ(BitReadUnary(&nineteen.reader, 20), 20);
    EXPECT_EQ(BitReadBits(&nineteen.reader, 1), 1u) << "the bit after the terminating zero is next";
    CodesReader twenty(bitsOf(std::string(20, '1') + "0"));
    EXPECT_EQ(BitReadUnary(&twenty.reader, 20), 20);
    EXPECT_EQ(BitReadBits(&twenty.reader, 1), 0u) << "no more than the limit is read";
    CodesReader short_(bitsOf("110"));
    EXPECT_EQ(BitReadUnary(&short_.reader, 20), 3);
}

TEST(HVMVSCodes, ExpandDCReadsItsExamplesAndEveryLengthBack)
{
    struct Case {
        const char* bits;
        int16_t value;
    };
    for (const Case& c : {Case{"00", 0}, Case{"011", -1}, Case{"010", 1}, Case{"1011", -3}, Case{"1000", 2}}) {
        CodesReader r(bitsOf(c.bits));
        int16_t value = 99;
        ASSERT_EQ(ExpandDC(&r.reader, &value), kYResultOK) << c.bits;
        EXPECT_EQ(value, c.value) << c.bits;
    }
    // Every value the code holds (lengths up to 39: magnitudes to 295) comes back.
    MVSBitWriter w;
    for (int v = -295; v <= 295; ++v)
        putExpandDC(w, v);
    CodesReader all(w.bytes());
    for (int v = -295; v <= 295; ++v) {
        int16_t value = 0;
        ASSERT_EQ(ExpandDC(&all.reader, &value), kYResultOK);
        ASSERT_EQ(value, v);
    }
    LogCapture logs;
    CodesReader limit(bitsOf(std::string(40, '1')));
    int16_t value = 0;
    EXPECT_EQ(ExpandDC(&limit.reader, &value), kYResultFBInvalidMessageFormat);
    EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, "ExpandDC error: oneBits >= 40."));
}

TEST(HVMVSCodes, MagnitudeCodesCoverTheirRangesAndFailAtTheirLimits)
{
    using Reader = YResult (*)(HVMVSBitReader*, int16_t*);
    struct Case {
        const char* name;
        Reader read;
        int limit;
        // (unary length, d bits, first magnitude, last magnitude)
        std::vector<std::tuple<int, int, int, int>> lengths;
        const char* error;
    };
    const Case cases[] = {
        {"low", mvs_read_low_magnitude, 34, {{1, 3, 2, 5}, {4, 3, 14, 17}, {5, 4, 18, 25}, {33, 4, 242, 249}},
         "error: onebits == 34."},
        {"high", mvs_read_high_magnitude, 20, {{1, 2, 2, 3}, {2, 3, 4, 7}, {3, 4, 8, 15}, {19, 4, 136, 143}},
         "error: oneBits == 20."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [length, dBits, first, last] : c.lengths) {
            // The smallest and largest d, each positive and negative.
            for (uint32_t d : {0u, 1u, (1u << dBits) - 2, (1u << dBits) - 1}) {
                MVSBitWriter w;
                w.unary(length);
                w.put(d, dBits);
                CodesReader r(w.bytes());
                int16_t value = 0;
                ASSERT_EQ(c.read(&r.reader, &value), kYResultOK);
                int magnitude = (d >> 1) == 0 ? first : last;
                EXPECT_EQ(value, (d & 1) ? -magnitude : magnitude) << "L " << length << " d " << d;
            }
        }
        LogCapture logs;
        CodesReader limit(bitsOf(std::string(size_t(c.limit - 1), '1') + "0"));
        int16_t value = 0;
        EXPECT_EQ(c.read(&limit.reader, &value), kYResultFBInvalidMessageFormat);
        EXPECT_TRUE(logs.contains("HVDecoderMVS", kYLogLevelDebug, c.error));
    }
}

TEST(HVMVSCodes, RunHeaderCounts)
{
    // Type 5, then 1 1111 and the bytes 0x81 0x02: 16 + 1 + 256 = 273 repeats, 274 blocks.
    MVSBitWriter w;
    w.put(5, 3);
    w.put(0b11111, 5);
    w.put(0x81, 8);
    w.put(0x02, 8);
    CodesReader r(w.bytes());
    int32_t type = 0;
    int64_t blocks = 0;
    mvs_read_block_run(&r.reader, &type, &blocks);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(blocks, 274);

    const int64_t counts[] = {1, 2, 16, 17, 144, 145, 16400, 16401, 16 + 1 + 127 + 128 * 127 + 16384 * 255};
    MVSBitWriter all;
    for (int64_t count : counts)
        putRunHeader(all, static_cast<int>(count % 8), count);
    CodesReader back(all.bytes());
    for (int64_t count : counts) {
        mvs_read_block_run(&back.reader, &type, &blocks);
        EXPECT_EQ(type, count % 8);
        EXPECT_EQ(blocks, count);
    }
}

TEST(HVMVSCodes, ReadsPastTheEndGiveZerosAndMarkTheReader)
{
    // Three bytes: a read asking for more than is left gets zeros, reads nothing and marks the
    // reader overrun; it never touches what lies beyond (the heap copy shows that to ASan).
    std::vector<uint8_t> heap = {0xFF, 0xA5, 0x81};
    HVMVSBitReader reader;
    HVMVSBitReaderInit(&reader, heap.data(), heap.data() + heap.size());
    EXPECT_EQ(BitReadBits(&reader, 8), 0xFFu);
    EXPECT_EQ(BitReadBits(&reader, 4), 0xAu);
    EXPECT_EQ(BitReadPeek(&reader, 8), 0x58u);
    EXPECT_EQ(BitReadBits(&reader, 8), 0x58u);
    EXPECT_EQ(BitReadPeek(&reader, 8), 0x10u) << "a peek pads with zeros and is no overrun";
    EXPECT_FALSE(reader.overrun);
    EXPECT_EQ(HVMVSBitReaderCheck(&reader), kYResultOK);
    EXPECT_EQ(BitReadBits(&reader, 8), 0u);
    EXPECT_TRUE(reader.overrun);
    EXPECT_EQ(HVMVSBitReaderPosition(&reader), heap.data() + 2) << "the failed read moved nothing";
    EXPECT_EQ(BitReadBits(&reader, 4), 1u) << "the bits that are there stay readable";
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(BitReadBits(&reader, 24), 0u);
    int16_t value = 1;
    EXPECT_EQ(ExpandDC(&reader, &value), kYResultOK) << "a code ends by its zero bits";
    EXPECT_EQ(value, 0);
    EXPECT_EQ(HVMVSBitReaderCheck(&reader), kYResultFBInvalidMessageFormat);
    // An empty stream as well; dropping peeked bits that are not there marks it too.
    HVMVSBitReaderInit(&reader, heap.data(), heap.data());
    EXPECT_FALSE(reader.overrun);
    EXPECT_EQ(BitReadPeek(&reader, 8), 0u);
    BitReadDropBits(&reader, 3);
    EXPECT_TRUE(reader.overrun);
    HVMVSBitReaderInit(&reader, heap.data(), heap.data());
    EXPECT_EQ(BitReadUnary(&reader, 20), 1);
    EXPECT_TRUE(reader.overrun);
}
