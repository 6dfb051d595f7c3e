/*
 * Checks the byte container and its mutable variant: how empty input is treated, equality and
 * hashing, the two text forms, who owns the bytes, and the limits of ranges and searches. Small
 * helpers build data from strings and turn descriptions into comparable text. The expected hashes
 * are recomputed here independently, so a change to the hash recipe has to be made in both places.
 */
#include "RizuDuvadudova/YData.h"

#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A null string becomes "(null)", so a missing description shows up as a mismatch and not as a
// crash.
std::string utf8(const YSmartPtr<YString>& text) { return text ? text->UTF8String() : "(null)"; }

YSmartPtr<YData> dataOf(const std::string& text) { return YData::dataWithBytes(text.data(), text.size()); }

const YRange kNotFound{static_cast<uint64_t>(YNotFound), 0};

} // namespace

TEST(YData, NullOrEmptyInputGivesEmptyDataThatHashesToZero)
{
    // The length 5 is ignored because the pointer is null, and below the pointer is ignored
    // because the length is 0; both must end up with no bytes pointer.
    YSmartPtr<YData> a = YData::dataWithBytes(nullptr, 5);
    YSmartPtr<YData> b = YData::dataWithBytes("xyz", 0);
    for (const YSmartPtr<YData>& d : {a, b}) {
        EXPECT_EQ(d->length(), 0u);
        EXPECT_EQ(d->bytes(), nullptr);
        EXPECT_EQ(d->hash(), 0u);
        EXPECT_EQ(utf8(d->description()), "<YData: >");
    }
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(a->isEqual(YMake<YData>()));
}

TEST(YData, EqualityComparesBytesAcrossMutableAndImmutable)
{
    YSmartPtr<YData> abc = dataOf("abc");
    YSmartPtr<YMutableData> mutableAbc = YMutableData::dataWithBytes("abc", 3);
    EXPECT_TRUE(abc->isEqual(mutableAbc));
    EXPECT_TRUE(mutableAbc->isEqual(abc));
    // Equal objects must hash alike, whichever of the two classes holds the bytes.
    EXPECT_EQ(abc->hash(), mutableAbc->hash());
    EXPECT_FALSE(abc->isEqual(dataOf("abd")));
    EXPECT_FALSE(abc->isEqual(dataOf("ab")));
    EXPECT_FALSE(abc->isEqual(nullptr));
    EXPECT_FALSE(abc->isEqual(YString::stringWithUTF8String("abc")));
    // Mutable data emptied but still holding a buffer equals empty data and hashes like it.
    mutableAbc->setLength(0);
    EXPECT_TRUE(mutableAbc->isEqual(YMake<YData>()));
    EXPECT_EQ(mutableAbc->hash(), 0u);
}

TEST(YData, HashMixesAtMostSixteenWordsAndTheLength)
{
    // Three bytes hold no full 8-byte word, so only the length, 3, enters the hash.
    EXPECT_EQ(dataOf("abc")->hash(), 3u);
    std::vector<uint8_t> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    // Words assembled byte by byte in little-endian order, the memory order of this machine.
    auto word = [&](size_t index) {
        uint64_t w = 0;
        for (int b = 7; b >= 0; --b) w = (w << 8) | bytes[index * 8 + b];
        return w;
    };
    // The lengths sit around the word limits: 15 gives one word and drops 7 bytes, 17 gives two,
    // 127 gives 15, 128 gives exactly 16, and 200 has 25 but is capped at 16.
    for (size_t length : {8u, 15u, 17u, 127u, 128u, 200u}) {
        uint64_t expected = length;
        for (size_t i = 0; i < std::min<size_t>(16, length / 8); ++i) expected ^= word(i);
        EXPECT_EQ(YData::dataWithBytes(bytes.data(), length)->hash(), expected) << length;
    }
    // Bytes past the first 128 do not count.
    std::vector<uint8_t> changed = bytes;
    changed[150] ^= 0xFF;
    EXPECT_EQ(YData::dataWithBytes(changed.data(), 200)->hash(), YData::dataWithBytes(bytes.data(), 200)->hash());
}

TEST(YData, DescriptionShowsUpTo63BytesInUpperCaseHex)
{
    const uint8_t twoBytes[] = {0x01, 0xAB};
    EXPECT_EQ(utf8(YData::dataWithBytes(twoBytes, 2)->description()), "<YData: 01AB>");

    std::vector<uint8_t> bytes(64, 0xC3);
    std::string hex;
    for (int i = 0; i < 63; ++i) hex += "C3";
    EXPECT_EQ(utf8(YData::dataWithBytes(bytes.data(), 63)->description()), "<YData: " + hex + ">");
    EXPECT_EQ(utf8(YData::dataWithBytes(bytes.data(), 64)->description()),
              "<YData: huge amount (64) of uninteresting bytes>");
}

TEST(YData, HexStringIsLowerCaseWithoutSeparators)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(utf8(YData::dataWithBytes(bytes, 4)->hexString()), "000fa5ff");
    EXPECT_EQ(utf8(YMake<YData>()->hexString()), "");
}

TEST(YData, CopiesOwnTheirBytes)
{
    char buffer[] = "hello";
    // Passing false leaves ownership with the caller, which is required here because the buffer is
    // a local array and must not be freed.
    YSmartPtr<YData> borrowed = YData::dataWithBytesNoCopy(buffer, 5, false);
    EXPECT_EQ(borrowed->bytes(), buffer);
    YSmartPtr<YData> copy = YCast<YData>(borrowed->copy());
    YSmartPtr<YMutableData> mutableCopy = YCast<YMutableData>(borrowed->mutableCopy());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(mutableCopy);
    EXPECT_FALSE(YCastPtr<YMutableData>(copy.get()));
    // Changing the buffer after copying tells the objects apart: the borrowed data follows to
    // "jello" while both copies keep "hello".
    buffer[0] = 'j';
    EXPECT_TRUE(copy->isEqual(dataOf("hello")));
    EXPECT_TRUE(mutableCopy->isEqual(dataOf("hello")));
    EXPECT_TRUE(borrowed->isEqual(dataOf("jello")));
}

TEST(YData, HandedOverBytesAreFreedWithTheData)
{
    // Under the leak checker a missing free fails the run.
    void* owned = YMalloc(16);
    std::memset(owned, 7, 16);
    YSmartPtr<YData> data = YData::dataWithBytesNoCopy(owned, 16);
    EXPECT_EQ(data->bytes(), owned);
    void* emptyButOwned = YMalloc(4);
    // Ownership is taken even when the length is 0: the data exposes no pointer, yet the block
    // still has to be freed.
    EXPECT_EQ(YData::dataWithBytesNoCopy(emptyButOwned, 0, true)->bytes(), nullptr);
}

TEST(YData, SubdataAndGetBytesStayInsideTheData)
{
    YSmartPtr<YData> data = dataOf("abcdef");
    EXPECT_TRUE(data->subdataWithRange(YMakeRange(1, 3))->isEqual(dataOf("bcd")));
    // An empty range at the very end is valid, while an empty one starting at 7 is not.
    EXPECT_EQ(data->subdataWithRange(YMakeRange(6, 0))->length(), 0u);
    EXPECT_FALSE(data->subdataWithRange(YMakeRange(4, 3)));
    EXPECT_FALSE(data->subdataWithRange(YMakeRange(7, 0)));
    // 2 plus UINT64_MAX wraps round to 1, so a check on the plain sum would wrongly accept this
    // range.
    EXPECT_FALSE(data->subdataWithRange(YMakeRange(2, UINT64_MAX)));

    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    // Only the 6 available bytes are copied, which leaves the filler after them.
    data->getBytes(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdef####");
    data->getBytes(buffer, 2);
    // A null destination is ignored, whatever length comes with it.
    data->getBytes(nullptr, 4);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(YData, RangeOfBytesFindsTheFirstMatchAndHonoursTheAnchor)
{
    const struct {
        const char* bytes;
        uint32_t options;
        YRange expected;
    } cases[] = {
        {"a--b", 0, {1, 2}},
        {"ab--", 0, {2, 2}},
        {"--ab", 0, {0, 2}},
        {"a---", 0, {1, 2}},
        {"abcd", 0, kNotFound},
        {"--ab", kYDataSearchAnchored, {0, 2}},
        {"ab--", kYDataSearchAnchored, {2, 2}},
        {"a--b", kYDataSearchAnchored, kNotFound},
        // Bits other than the anchor are ignored.
        {"a--b", 0x1 | 0x4 | 0x8, {1, 2}},
    };
    // An anchored search tries just the two ends of the range, so "a--b" matches at 1 without the
    // anchor and nowhere with it.
    for (const auto& c : cases)
        EXPECT_EQ(dataOf(c.bytes)->rangeOfBytes("--", 2, c.options), c.expected) << c.bytes << " " << c.options;

    YSmartPtr<YData> data = dataOf("x--x--x");
    // The range covers offsets 2 to 6. The pair at 1 starts before it, so the match is at 4,
    // counted from the start of the data and not of the range.
    EXPECT_EQ(data->rangeOfBytes("--", 2, 0, YMakeRange(2, 5)), YMakeRange(4, 2));
    // Offsets 3 to 5 hold "x--". The anchor applies to the end of the range, so the match at 4
    // counts although the data goes on after it.
    EXPECT_EQ(data->rangeOfBytes("--", 2, kYDataSearchAnchored, YMakeRange(3, 3)), YMakeRange(4, 2));
    EXPECT_EQ(data->rangeOfData(dataOf("x-"), 0, YMakeRange(1, 6)), YMakeRange(3, 2));
}

TEST(YData, RangeOfBytesOutsideTheDataFindsNothing)
{
    YSmartPtr<YData> data = dataOf("a--b");
    const YRange ranges[] = {
        {0, 5},                   // past the end
        {3, 2},                   // starts inside, ends past
        {5, 0},                   // starts past the end
        {2, UINT64_MAX},          // location plus length overflows
        {UINT64_MAX, 2},          // likewise
        {1, 1},                   // shorter than the pattern
    };
    for (YRange r : ranges)
        EXPECT_EQ(data->rangeOfBytes("--", 2, 0, r), kNotFound) << r.location << "," << r.length;
    EXPECT_EQ(data->rangeOfBytes("a--b-", 5, 0), kNotFound);
    // An empty pattern counts as not found, rather than matching at 0.
    EXPECT_EQ(data->rangeOfBytes("", 0, 0), kNotFound);
    EXPECT_EQ(data->rangeOfBytes(nullptr, 2, 0), kNotFound);
    EXPECT_EQ(data->rangeOfData(nullptr, 0, YMakeRange(0, 4)), kNotFound);
    EXPECT_EQ(YMake<YData>()->rangeOfBytes("-", 1, 0), kNotFound);
}
