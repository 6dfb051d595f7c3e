// The data streams: reading past the end, seeking, polling at the end, appending.

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

namespace {

TEST(YDataInputStreamTest, ReadsToTheEndAndStaysThere)
{
    YSmartPtr<YData> data = YData::dataWithBytes("0123456789", 10);
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithData(data);
    char buffer[16] = {};
    uint64_t count = 0;
    EXPECT_EQ(stream->read(buffer, 4, &count), 0);
    EXPECT_EQ(count, 4u);
    // Six bytes are left, so the request for 10 ends short: the result is EOF, yet count still
    // tells how many bytes arrived.
    EXPECT_EQ(stream->readFully(buffer, 10, &count), kYResultEOF);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // The sentinel shows that a read made after the end was already found returns without writing
    // count.
    count = 42;
    EXPECT_EQ(stream->read(buffer, 4, &count), kYResultEOF);
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(stream->poll(kYRunLoopEventRead), kYRunLoopEventRead); // its wait always answers at once
    // 4 bytes from the first read plus 6 from readFully; the reads that met the end add nothing.
    EXPECT_EQ(stream->bytesRead(), 10u);
    EXPECT_NE(stream->cast(MStreamSeeking::kClassName), nullptr);
    EXPECT_NE(stream->cast(YInputStream::kClassName), nullptr);
}

TEST(YDataInputStreamTest, SeeksWithinTheLength)
{
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithBytes("0123456789", 10);
    EXPECT_EQ(stream->seek(11), kYResultInvalidArguments);
    EXPECT_EQ(stream->seek(-1), kYResultInvalidArguments);
    EXPECT_EQ(stream->position(), 0);
    EXPECT_EQ(stream->seek(7), 0);
    char buffer[4];
    uint64_t count = 0;
    // Only 3 bytes remain from offset 7, so a request for 4 succeeds with count 3. The buffer has
    // no terminator, which is why the string is built from count.
    EXPECT_EQ(stream->read(buffer, 4, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "789");
    EXPECT_EQ(stream->seekToEnd(), 10);

    YSmartPtr<YDataInputStream> other = YDataInputStream::inputStreamWithBytes("0123456789", 10);
    // An offset equal to the length is accepted. The read after it finds the end and sets the mark
    // that setBytes has to clear below.
    EXPECT_EQ(other->seek(10), 0);
    EXPECT_EQ(other->read(buffer, 4, &count), kYResultEOF);
    // New bytes start over.
    other->setBytes("ab", 2);
    EXPECT_EQ(other->read(buffer, 4, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "ab");
    // No bytes at all is a failure, not an end.
    other->setBytes(nullptr, 3);
    EXPECT_EQ(other->read(buffer, 4, &count), kYResultFail);
}

TEST(YDataInputStreamTest, OutputStreamAppendsToItsData)
{
    YSmartPtr<YMutableData> data = YMutableData::data();
    YSmartPtr<YOutputStream> stream = YOutputStream::outputStreamWithData(data);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->write("abc", 3), 0);
    EXPECT_EQ(stream->write("de", 2), 0);
    // The stream appends to the caller's own object, so both writes show through data without a
    // flush or close.
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()), "abcde");
    EXPECT_NE(stream->cast(YDataOutputStream::kClassName), nullptr);
    // Null data yields no stream at all, rather than one whose writes fail.
    EXPECT_EQ(YOutputStream::outputStreamWithData(nullptr), nullptr);
}

} // namespace
