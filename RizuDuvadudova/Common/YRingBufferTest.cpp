// The ring buffer's growth, wrapping, direct access and compaction.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Empties the ring through read, so the result shows the bytes in queue order wherever they lay in
// the storage.
std::vector<uint8_t> drain(YRingBuffer& ring)
{
    std::vector<uint8_t> out(static_cast<size_t>(ring.length()));
    EXPECT_EQ(ring.read(out.data(), ring.length()), static_cast<int64_t>(out.size()));
    return out;
}

TEST(YRingBufferTest, GrowsByPowersOfTwoKeepingTheOrder)
{
    YRingBuffer ring;
    EXPECT_FALSE(ring.isAllocated());
    const uint8_t first = 1;
    ring.write(&first, 1);
    EXPECT_EQ(ring.capacity(), 8);
    const uint8_t more[] = {2, 3, 4, 5, 6, 7, 8, 9};
    // 7 bytes are free and 8 arrive, so write asks for 9 and gets 16.
    ring.write(more, sizeof more);
    EXPECT_EQ(ring.capacity(), 16);
    EXPECT_EQ(drain(ring), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(YRingBufferTest, WrapsInTwoPiecesAndOffersDirectAccess)
{
    // This constructor takes the capacity as given, and 8 is small enough to make the next writes
    // wrap.
    YRingBuffer ring(8);
    const uint8_t fill[] = {0, 1, 2, 3, 4};
    ring.write(fill, 5);
    uint8_t sink[5];
    ring.read(sink, 5); // read position 5, empty
    const uint8_t six[] = {10, 11, 12, 13, 14, 15};
    // Three bytes go to positions 5 to 7 and three to 0 to 2. Six fit in the capacity, so the ring
    // must wrap and not grow.
    ring.write(six, 6);
    EXPECT_EQ(ring.capacity(), 8);
    EXPECT_EQ(ring.contiguousReadLength(), 3);
    EXPECT_EQ(ring.readPointer()[0], 10);
    // Uses up the run at the block's end, which takes the read position back to 0, where 13 lies.
    ring.consume(3);
    EXPECT_EQ(ring.contiguousReadLength(), 3);
    EXPECT_EQ(ring.readPointer()[0], 13);

    // Straight into the storage, as a socket read would.
    EXPECT_EQ(ring.freeSpace(), 5);
    // The write position is 3 with 3 bytes stored, so the whole free space is one run from 3 to 7.
    EXPECT_EQ(ring.contiguousWriteLength(), 5);
    std::memcpy(ring.writePointer(), "\x20\x21", 2);
    ring.commit(2);
    EXPECT_EQ(drain(ring), (std::vector<uint8_t>{13, 14, 15, 0x20, 0x21}));

    // Reading more than is stored gives what there is.
    uint8_t big[16];
    // The drain above left nothing, so a request for 16 copies 0 bytes.
    EXPECT_EQ(ring.read(big, 16), 0);
}

TEST(YRingBufferTest, ResizeCompactsShrinksOrRefusesBelowTheCount)
{
    YRingBuffer ring;
    std::vector<uint8_t> bytes(10);
    std::iota(bytes.begin(), bytes.end(), 1);
    ring.write(bytes.data(), 6);
    ring.resize(16);
    EXPECT_EQ(ring.capacity(), 16);
    // 4 is below the 6 stored bytes, but it rounds up to 8, which holds them, so this shrinks the
    // ring.
    ring.resize(4);
    EXPECT_EQ(ring.capacity(), 8);
    EXPECT_EQ(ring.length(), 6);
    EXPECT_EQ(ring.contiguousReadLength(), 6);

    // 6 and 4 make 10, more than the 8 there are, so the ring doubles again.
    ring.write(bytes.data() + 6, 4);
    EXPECT_EQ(ring.capacity(), 16);
    {
        halvane::test::LogCapture log;
        // Now 4 still rounds to 8 but 10 bytes are stored. The refusal shows only in the log line
        // and the unchanged capacity, as the result is true either way.
        EXPECT_TRUE(ring.resize(4));
        EXPECT_TRUE(log.contains("YRingBuffer", kYLogLevelDebug, "trying to resize lower, ignoring"));
    }
    EXPECT_EQ(ring.capacity(), 16);
    EXPECT_EQ(drain(ring), bytes);

    YRingBuffer fresh;
    fresh.resize(32768);
    EXPECT_EQ(fresh.capacity(), 32768);
    EXPECT_EQ(fresh.length(), 0);
}

// Random pieces against a plain queue: wrapping, growth and compaction never lose or reorder.
TEST(YRingBufferTest, RandomTrafficMatchesAPlainQueue)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    YRingBuffer ring;
    std::vector<uint8_t> model;
    uint8_t next = 0;
    for (int step = 0; step < 3000; ++step) {
        const int action = static_cast<int>(random() % 4);
        // Two of the four actions write, so the queue tends to lengthen over the run and growth
        // keeps being exercised along with wrapping.
        if (action < 2) {
            std::vector<uint8_t> piece(random() % 100);
            for (uint8_t& b : piece)
                b = next++;
            ring.write(piece.data(), static_cast<int64_t>(piece.size()));
            model.insert(model.end(), piece.begin(), piece.end());
        } else if (action == 2) {
            // Up to 119 bytes are asked for, at times more than are stored; the count must then be
            // what the model holds.
            std::vector<uint8_t> out(random() % 120);
            const int64_t got = ring.read(out.data(), static_cast<int64_t>(out.size()));
            ASSERT_EQ(got, static_cast<int64_t>(std::min(out.size(), model.size())));
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + got, model.begin()));
            model.erase(model.begin(), model.begin() + got);
        } else {
            // Asking for the present capacity still moves the bytes to a new block, so they must
            // then lie in one run. Before the first write the capacity is 0 and this allocates 8.
            ring.resize(ring.capacity());
            ASSERT_EQ(ring.contiguousReadLength(), ring.length());
        }
        ASSERT_EQ(ring.length(), static_cast<int64_t>(model.size()));
        ASSERT_LE(ring.length(), ring.capacity());
    }
    EXPECT_EQ(drain(ring), model);
}

} // namespace
