// The gateway's channels without a socket: the out channel's read-ahead over a scripted stream
// that counts its reads, and the chunks the in channel's packets are written in.

#include "RDP/gateway/RdgChannels.h"

#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Answers each read with the next scripted step: bytes (taken up to the length asked for, the rest
// kept for the next read), or a result other than 0 with the bytes that come with it.
class ScriptedInput : public YInputStream {
public:
    struct Step {
        YResult result;
        std::string bytes;
    };
    // Consumed from the front; once it is empty, read answers the end of the stream.
    std::deque<Step> steps;
    // The length of every read that reached the stream, which shows whether a read was served from
    // the bytes ahead.
    std::vector<uint64_t> asked;

    YResult waitForBytes(double) override { return 0; }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        asked.push_back(length);
        *count = 0;
        if (steps.empty()) return kYResultEOF;
        Step& step = steps.front();
        // Copied because pop_front below may destroy the step that the reference points to.
        const YResult result = step.result;
        *count = std::min<uint64_t>(length, step.bytes.size());
        std::memcpy(buffer, step.bytes.data(), *count);
        step.bytes.erase(0, *count);
        // A step with a result other than 0 is dropped after one read, even if some of its bytes
        // did not fit.
        if (step.bytes.empty() || result != 0) steps.pop_front();
        return result;
    }
};

class RdgChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = YMake<ScriptedInput>();
        channels.outReader = YMake<YHTTPMessageInputStream>(source.get(), false);
    }

    // Returns only the bytes delivered, so nothing there and a failure both give an empty string;
    // lastRead tells them apart as 0 and -1.
    std::string readOut(uint64_t length)
    {
        std::string out(length, '\0');
        const int64_t got = rdg_channels_read_out(&channels, reinterpret_cast<uint8_t*>(out.data()), length);
        lastRead = got;
        out.resize(size_t(std::max<int64_t>(got, 0)));
        return out;
    }

    YSmartPtr<ScriptedInput> source;
    rdpRdgChannels channels;
    int64_t lastRead = 0;
};

// The three reads of 8, 3 and 100 bytes must cost a single read of the stream. The later ones add
// three more: one that finds nothing, one that brings "more" and one that meets the end, hence 4.
TEST_F(RdgChannelsTest, ShortReadsComeOutOfOneReadAhead)
{
    source->steps = {{0, "headerXXlenDATA"}, {kYResultSocketEmpty, ""}, {0, "more"}};
    EXPECT_EQ(readOut(8), "headerXX");
    EXPECT_EQ(readOut(3), "len");
    EXPECT_TRUE(rdg_channels_have_ahead(&channels));
    EXPECT_EQ(readOut(100), "DATA") << "only what is ahead, no second read mixed in";
    EXPECT_FALSE(rdg_channels_have_ahead(&channels));
    ASSERT_EQ(source->asked, std::vector<uint64_t>{kRdgReadAhead});

    EXPECT_EQ(readOut(8), "");
    EXPECT_EQ(lastRead, 0) << "nothing there is no failure";
    EXPECT_EQ(readOut(8), "more");
    EXPECT_EQ(readOut(8), "");
    EXPECT_EQ(lastRead, -1) << "the end";
    EXPECT_EQ(source->asked.size(), 4u);
}

// The first read fetches "ab" and hands out "a". The next asks for 4096 but gets just "b", without
// touching the stream. Only then does the read of 4196 go through at its full length.
TEST_F(RdgChannelsTest, LongReadsGoStraightToTheCaller)
{
    const std::string big(kRdgReadAhead + 100, 'b');
    source->steps = {{0, "ab"}, {0, big}};
    EXPECT_EQ(readOut(1), "a");
    EXPECT_EQ(readOut(kRdgReadAhead), "b") << "bytes ahead are taken first, even by a long read";
    EXPECT_EQ(readOut(kRdgReadAhead + 100), big);
    EXPECT_FALSE(rdg_channels_have_ahead(&channels));
    EXPECT_EQ(source->asked, (std::vector<uint64_t>{kRdgReadAhead, kRdgReadAhead + 100}));
}

// Both steps carry bytes with a result other than 0. Those of the end are handed out and the
// following read reports -1, while those of the failure are discarded.
TEST_F(RdgChannelsTest, TheEndDeliversItsLastBytesAFailureNone)
{
    source->steps = {{kYResultEOF, "tail"}, {kYResultFail, "lost"}};
    EXPECT_EQ(readOut(8), "tail");
    EXPECT_EQ(readOut(8), "");
    EXPECT_EQ(lastRead, -1);
    EXPECT_FALSE(rdg_channels_have_ahead(&channels)) << "the failed read left nothing ahead";
    channels.outReader = nullptr;
    EXPECT_EQ(readOut(8), "");
    EXPECT_EQ(lastRead, -1) << "no out channel";
}

// The lengths go up and then down again, so the buffer is reused after a far larger packet. For
// the last one its size must be 3 + 3 + 2 = 8, or bytes of the earlier chunk would be sent along.
TEST_F(RdgChannelsTest, ChunksFrameEachPacketInTheReusedBuffer)
{
    YSmartPtr<YMutableData> written = YMake<YMutableData>();
    channels.inWriter = YMake<YDataOutputStream>(written.get());
    struct Case {
        // 0x10000 + 9 needs five hexadecimal digits, which moves the start of the packet further
        // into the buffer than the one-digit lengths do.
        uint32_t length;
        std::string head;
    } cases[] = {{0, "0\r\n"}, {10, "A\r\n"}, {0x10000 + 9, "10009\r\n"}, {3, "3\r\n"}};
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        uint8_t* packet = rdg_channels_begin_chunk(&channels, c.length);
        std::memset(packet, 'p', c.length);
        ASSERT_TRUE(rdg_channels_write_chunk(&channels));
        expected += c.head + std::string(c.length, 'p') + "\r\n";
        EXPECT_EQ(channels.chunk.size(), c.head.size() + c.length + 2);
    }
    EXPECT_EQ(std::string(static_cast<const char*>(written->bytes()), written->length()), expected);
    // Laying out a chunk needs no writer; only the write reports that it is missing.
    channels.inWriter = nullptr;
    rdg_channels_begin_chunk(&channels, 1);
    EXPECT_FALSE(rdg_channels_write_chunk(&channels)) << "no in channel";
}

} // namespace
