/*
 * Tests the bit reader with hand-written bit strings and small byte arrays. It covers the longest
 * code that fits in 32 bits, codes cut off by the end of the data, signed values, and the position
 * after failed reads and skips.
 */
#include "ZoduDideruz/Media/YNALBitReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes from a string of '0' and '1' (other characters ignored), the last byte padded with zeros.
std::vector<uint8_t> nalTestBits(const std::string& text, size_t* count)
{
    std::vector<uint8_t> bytes;
    *count = 0;
    // Spaces in the text are skipped and take no bit, so codes can be written apart from each
    // other.
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (*count % 8 == 0) bytes.push_back(0);
        if (c == '1') bytes.back() |= uint8_t(0x80 >> (*count % 8));
        ++*count;
    }
    return bytes;
}

TEST(YNALBitReader, ExpGolombCodesAndTheirLimits)
{
    struct Case {
        const char* name;
        std::string bits;
        bool ok;
        uint32_t value;
    };
    // The longest valid code has 31 zeros and a rest of 31 ones: (2^31 - 1) + (2^31 - 1) =
    // 0xFFFFFFFE.
    const std::string zeros31(31, '0'), zeros32(32, '0'), ones31(31, '1');
    const Case cases[] = {
        {"0", "1", true, 0},
        {"1", "010", true, 1},
        {"2", "011", true, 2},
        {"7", "0001000", true, 7},
        {"31 leading zeros", zeros31 + "1" + ones31, true, 0xFFFFFFFEu},
        {"32 leading zeros", zeros32 + "1" + zeros32, false, 0},
        {"suffix cut by the end", "00000000 01000000", false, 0},
        {"only zeros", "00000000", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t count = 0;
        std::vector<uint8_t> bytes = nalTestBits(c.bits, &count);
        YNALBitReader reader(bytes.data(), bytes.size());
        // A value that no case expects, so a failed read that still wrote something would be
        // noticed.
        uint32_t value = 12345;
        EXPECT_EQ(reader.ue(&value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345u);
    }
    // Signed codes: 1 -> +1, 2 -> -1, 3 -> +2, 4 -> -2.
    size_t count = 0;
    const std::vector<uint8_t> bytes = nalTestBits("010 011 00100 00101", &count);
    YNALBitReader reader(bytes.data(), bytes.size());
    int32_t value = 0;
    for (int32_t expected : {1, -1, 2, -2}) {
        ASSERT_TRUE(reader.se(&value));
        EXPECT_EQ(value, expected);
    }
}

TEST(YNALBitReader, FieldsSkipsAndTheStartBit)
{
    const uint8_t bytes[] = {0xA5, 0x0F, 0xF0};
    // Starting at bit 4 skips the A, so the next eight bits are 5 and 0, giving 0x50, and the
    // position becomes 12.
    YNALBitReader reader(bytes, sizeof bytes, 4);
    uint32_t value = 99;
    EXPECT_TRUE(reader.bits(0, &value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.bits(8, &value));
    EXPECT_EQ(value, 0x50u);
    // Counts outside 0 to 32 are refused before anything is read.
    EXPECT_FALSE(reader.bits(33, &value));
    EXPECT_FALSE(reader.bits(-1, &value));
    EXPECT_FALSE(reader.skip(13)) << "12 bits are left";
    EXPECT_EQ(reader.position(), 12u) << "a failed skip moves nothing";
    EXPECT_TRUE(reader.bits(12, &value));
    EXPECT_EQ(value, 0xFF0u);
    EXPECT_FALSE(reader.bits(1, &value));
    EXPECT_EQ(value, 0xFF0u);
    YNALBitReader whole(bytes, sizeof bytes);
    EXPECT_TRUE(whole.bits(24, &value));
    EXPECT_EQ(value, 0xA50FF0u);
    // A start past the end leaves nothing to read, not the bytes from the start.
    YNALBitReader beyond(bytes, sizeof bytes, 25);
    // The data has 24 bits and the start is bit 25.
    EXPECT_FALSE(beyond.bits(1, &value));
    EXPECT_FALSE(beyond.ue(&value));
}

} // namespace
