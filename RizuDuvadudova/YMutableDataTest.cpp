/*
 * Checks the growable data through its public methods: the capacity chosen for each length, the
 * contents after edits, and the result codes of refused calls. Two helpers turn text into data and
 * back, so expectations read as strings. Several cases pass an object its own bytes, where a
 * moving buffer would otherwise leave a stale source pointer.
 */
#include "RizuDuvadudova/YMutableData.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string contents(const YData* data)
{
    // Empty data can have a null bytes pointer, which must not reach the std::string constructor.
    return data->length() ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

YSmartPtr<YMutableData> mutableOf(const std::string& text)
{
    return YMutableData::dataWithBytes(text.data(), text.size());
}

} // namespace

TEST(YMutableData, CapacityFollowsTheGrowthRule)
{
    YSmartPtr<YMutableData> data = YMutableData::data();
    EXPECT_EQ(data->capacity(), 0u);
    ASSERT_EQ(data->setLength(0), kYResultOK);
    EXPECT_EQ(data->capacity(), 0u); // nothing allocated for nothing
    EXPECT_EQ(data->bytes(), nullptr);

    // The steps run in order on one object, so each capacity depends on the one before. Length 32
    // keeps 64 because half the capacity still fits it, and 17 keeps 64 because 64 is not more
    // than twice 32; 16 needs only 16 bytes, and 64 > 32, so the buffer shrinks.
    const struct {
        uint64_t length;
        uint64_t capacity;
    } steps[] = {{1, 8}, {8, 8}, {9, 16}, {100, 128}, {10, 16}, {16, 16}, {17, 32}, {64, 64}, {32, 64}, {17, 64}, {16, 16}};
    for (const auto& s : steps) {
        ASSERT_EQ(data->setLength(s.length), kYResultOK);
        EXPECT_EQ(data->length(), s.length);
        EXPECT_EQ(data->capacity(), s.capacity) << "after length " << s.length;
    }
}

TEST(YMutableData, ReservedCapacityIsNeverGivenBack)
{
    YSmartPtr<YMutableData> data = YMutableData::dataWithCapacity(200);
    EXPECT_EQ(data->length(), 0u);
    EXPECT_GE(data->capacity(), 200u);
    ASSERT_EQ(data->setLength(300), kYResultOK);
    EXPECT_EQ(data->capacity(), 512u);
    // Length 10 would fit in 16 bytes, but the reserve of 200 is not below 16, so the buffer is
    // left alone.
    ASSERT_EQ(data->setLength(10), kYResultOK);
    EXPECT_EQ(data->capacity(), 512u);
    // Above the reserve the buffer shrinks again.
    ASSERT_EQ(data->setLength(2000), kYResultOK);
    // Going from 2048 bytes to length 300 needs 512. That is above the reserve and 2048 > 1024, so
    // this shrink is allowed.
    ASSERT_EQ(data->setLength(300), kYResultOK);
    EXPECT_EQ(data->capacity(), 512u);
}

TEST(YMutableData, GrowingKeepsTheBytesAndDataWithLengthClears)
{
    YSmartPtr<YMutableData> zeros = YMutableData::dataWithLength(3);
    EXPECT_EQ(contents(zeros), std::string(3, '\0'));

    YSmartPtr<YMutableData> data = mutableOf("abc");
    // The buffer moves from 8 to 8192 bytes here and back to 8 at length 2; the leading bytes must
    // survive both moves. Only the first three are compared, as the added ones are not cleared.
    ASSERT_EQ(data->setLength(5000), kYResultOK);
    EXPECT_EQ(std::memcmp(data->bytes(), "abc", 3), 0);
    ASSERT_EQ(data->setLength(2), kYResultOK);
    EXPECT_EQ(contents(data), "ab");
}

TEST(YMutableData, AppendsBytesDataAndItsOwnBytes)
{
    YSmartPtr<YMutableData> data = YMutableData::data();
    EXPECT_EQ(data->appendBytes("ab", 2), kYResultOK);
    EXPECT_EQ(data->appendByte('c'), kYResultOK);
    EXPECT_EQ(data->appendData(YData::dataWithBytes("de", 2)), kYResultOK);
    EXPECT_EQ(data->appendData(nullptr), kYResultOK);
    EXPECT_EQ(data->appendBytes(nullptr, 0), kYResultOK);
    EXPECT_EQ(data->appendBytes(nullptr, 3), kYResultInvalidArguments);
    EXPECT_EQ(contents(data), "abcde");
    // The buffer moves while growing from 8 to 16 bytes; the source is taken from its new place.
    ASSERT_EQ(data->capacity(), 8u);
    EXPECT_EQ(data->appendBytes(data->bytes(), 5), kYResultOK);
    EXPECT_EQ(contents(data), "abcdeabcde");
    // Appending the object to itself takes 10 bytes to 20, so the 16-byte buffer is replaced by
    // one of 32 during the call.
    EXPECT_EQ(data->appendData(data), kYResultOK);
    EXPECT_EQ(contents(data), "abcdeabcdeabcdeabcde");
}

TEST(YMutableData, ReplaceAndRemoveMoveTheTail)
{
    // The cases cover a longer, a shorter and an empty replacement, plus insertion at both ends.
    // {5, 0} is valid on five bytes because a range may start exactly at the end.
    const struct {
        const char* start;
        YRange range;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"ABCDE", {1, 2}, "XYZ", "AXYZDE"},
        {"ABCDE", {1, 3}, "x", "AxE"},
        {"ABCDE", {0, 5}, "", ""},
        {"ABCDE", {5, 0}, "FG", "ABCDEFG"},
        {"ABCDE", {0, 0}, "_", "_ABCDE"},
        {"ABCDE", {2, 1}, "", "ABDE"},
        {"", {0, 0}, "0123456789abcdefXYZ", "0123456789abcdefXYZ"},
    };
    for (const auto& c : cases) {
        YSmartPtr<YMutableData> data = mutableOf(c.start);
        EXPECT_EQ(data->replaceBytesInRange(c.range, c.replacement, std::strlen(c.replacement)), kYResultOK);
        EXPECT_EQ(contents(data), c.expected) << c.start << " " << c.replacement;
    }
    YSmartPtr<YMutableData> data = mutableOf("ABCDE");
    EXPECT_EQ(data->removeBytesInRange(YMakeRange(0, 5)), kYResultOK);
    EXPECT_EQ(data->length(), 0u);

    // A replacement taken from the data itself is read before anything moves.
    data = mutableOf("ABCDEFGH");
    // The replacement "CDEFGH" is also the tail. The buffer grows from 8 to 16 bytes and the tail
    // moves to offset 6, so reading the source afterwards would give wrong bytes.
    EXPECT_EQ(data->replaceBytesInRange(YMakeRange(0, 2), static_cast<const char*>(data->bytes()) + 2, 6), kYResultOK);
    EXPECT_EQ(contents(data), "CDEFGHCDEFGH");
}

TEST(YMutableData, RangesOutsideTheDataChangeNothing)
{
    YSmartPtr<YMutableData> data = mutableOf("ABCDE");
    // {2, UINT64_MAX} would wrap to an end of 1 if location and length were added; it is refused
    // because the length exceeds the 3 bytes left after location 2.
    const YRange ranges[] = {{6, 0}, {4, 2}, {0, 6}, {2, UINT64_MAX}, {UINT64_MAX, 1}};
    for (YRange r : ranges) {
        EXPECT_EQ(data->replaceBytesInRange(r, "x", 1), kYResultInvalidArguments);
        EXPECT_EQ(data->removeBytesInRange(r), kYResultInvalidArguments);
    }
    EXPECT_EQ(data->replaceBytesInRange(YMakeRange(0, 1), nullptr, 3), kYResultInvalidArguments);
    // The length is refused before the source is read, so the short literal is never overrun.
    EXPECT_EQ(data->appendBytes("x", UINT64_MAX), kYResultOverflow);
    EXPECT_EQ(data->setLength(UINT64_MAX), kYResultOverflow);
    EXPECT_EQ(contents(data), "ABCDE");
}

TEST(YMutableData, SetDataCopiesOrFrees)
{
    YSmartPtr<YMutableData> data = mutableOf("ABCDE");
    EXPECT_EQ(data->setData(YData::dataWithBytes("xy", 2)), kYResultOK);
    EXPECT_EQ(contents(data), "xy");
    // Setting data from itself must return early and keep the bytes.
    EXPECT_EQ(data->setData(data), kYResultOK);
    EXPECT_EQ(contents(data), "xy");
    EXPECT_EQ(data->setData(nullptr), kYResultOK);
    EXPECT_EQ(data->length(), 0u);
    EXPECT_EQ(data->capacity(), 0u);
    EXPECT_EQ(data->bytes(), nullptr);
}

TEST(YMutableData, CopyIsImmutableAndMutableCopyIsIndependent)
{
    YSmartPtr<YMutableData> data = mutableOf("abc");
    EXPECT_TRUE(YCastPtr<YData>(data.get()));
    YSmartPtr<YObject> copy = data->copy();
    EXPECT_STREQ(copy->className(), "YData");
    EXPECT_FALSE(YCastPtr<YMutableData>(copy.get()));
    YSmartPtr<YMutableData> other = YCast<YMutableData>(data->mutableCopy());
    ASSERT_TRUE(other);
    other->appendByte('d');
    EXPECT_EQ(contents(data), "abc");
    EXPECT_EQ(contents(YCastPtr<YData>(copy.get())), "abc");
    // The inherited description prints the bytes in hex under the name YData, even for a mutable
    // object.
    EXPECT_EQ(std::string(data->description()->UTF8String()), "<YData: 616263>");
}
