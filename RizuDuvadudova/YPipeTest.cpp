/*
 * Checks that bytes cross a real pipe, that a second open() keeps the same ends, and that the
 * descriptors go when the pipe does.
 */
#include "RizuDuvadudova/YPipe.h"
#include "RizuDuvadudova/Platform/Linux/YPipePosix.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

TEST(YPipe, BytesWrittenAtOneEndArriveAtTheOther)
{
    auto pipe = YPipe::pipe();
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->cast(YPipePosix::kClassName), pipe.get());
    EXPECT_EQ(pipe->cast(YPipe::kClassName), pipe.get());
    auto reader = pipe->readHandle();
    auto writer = pipe->writeHandle();
    ASSERT_TRUE(reader && writer);
    ASSERT_NE(reader->fileDescriptor(), writer->fileDescriptor());
    ASSERT_EQ(write(writer->fileDescriptor(), "pipe", 4), 4);
    char buffer[8] = {};
    // The buffer is larger than the message: read returns the 4 bytes present and does not wait
    // for 8.
    ASSERT_EQ(read(reader->fileDescriptor(), buffer, sizeof buffer), 4);
    EXPECT_EQ(memcmp(buffer, "pipe", 4), 0);
    EXPECT_EQ(pipe->open(), 0); // already open: the same ends stay
    EXPECT_EQ(pipe->readHandle(), reader.get());
}

TEST(YPipe, EndsCloseWithTheirHandles)
{
    int readDescriptor;
    {
        auto pipe = YPipe::pipe();
        ASSERT_TRUE(pipe);
        // Only the number is kept, not a handle, since a held handle would keep the descriptor
        // open past the block.
        readDescriptor = pipe->readHandle()->fileDescriptor();
        EXPECT_NE(fcntl(readDescriptor, F_GETFD), -1);
    }
    // F_GETFD fails on a number that is no longer open.
    EXPECT_EQ(fcntl(readDescriptor, F_GETFD), -1);
}
