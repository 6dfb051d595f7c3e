#include "Engine/HVP/HVPMultichannelWriter.h"

#include "Engine/HVP/HVPMultichannelDest.h"
#include "Engine/HVP/HVPTestStreams.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> HVPWriterTestAck(uint32_t bytes, uint32_t dataTime, uint32_t sendTime)
{
    std::vector<uint8_t> ack(12);
    for (int i = 0; i < 4; ++i) {
        ack[i] = uint8_t(bytes >> (8 * i));
        ack[4 + i] = uint8_t(dataTime >> (8 * i));
        ack[8 + i] = uint8_t(sendTime >> (8 * i));
    }
    return ack;
}

void HVPWriterTestFeedAck(HVPMultichannelWriter* writer, uint32_t bytes, uint32_t dataTime, uint32_t sendTime)
{
    const std::vector<uint8_t> ack = HVPWriterTestAck(bytes, dataTime, sendTime);
    writer->handleAck(ack.data(), ack.size());
}

// The channel of each data packet, write by write (each data packet is one write).
std::vector<int64_t> HVPWriterTestChannels(HVPTestOutput* output)
{
    std::vector<int64_t> channels;
    for (const auto& write : output->writes()) {
        const auto packets = HVPTestPackets(write);
        if (!packets.empty() && packets[0].type == 0) channels.push_back(packets[0].channel);
    }
    return channels;
}

class HVPWriterTestErrors : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void onError(YResult result)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = result;
        raised_.notify_all();
    }
    // The first error raised, waited for (0 when none came within 20 s).
    YResult waitForError()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        raised_.wait_for(lock, std::chrono::seconds(20), [&] { return last_ != 0; });
        return last_;
    }

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    YResult last_ = 0;
};
const YClassName HVPWriterTestErrors::kClassName = "HVPWriterTestErrors";

} // namespace

// A key event on the priority-9 channel leaves after at most one more packet of a channel that
// holds 64 MiB, and nothing is lost or reordered within a channel.
TEST(HVPMultichannelWriter, HighPriorityPassesABusyChannelAfterOnePacket)
{
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>(false);
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(output.get());
    YSmartPtr<HVPMultichannelDest> file = writer->outputStreamForChannel(2);
    file->setPriority(1);
    YSmartPtr<HVPMultichannelDest> input = writer->outputStreamForChannel(1);
    input->setPriority(9);
    const std::vector<uint8_t> bulk(64u << 20, 0x5A);
    ASSERT_EQ(file->write(bulk.data(), bulk.size()), 0);
    ASSERT_EQ(writer->start(), 0);
    ASSERT_TRUE(output->waitFor([](int started, uint64_t) { return started > 0; }));
    ASSERT_EQ(input->write("key", 3), 0);
    output->open();
    const uint64_t expected = bulk.size() + 1024 * 5 + 6;
    ASSERT_TRUE(output->waitFor([&](int, uint64_t total) { return total >= expected; }));

    const std::vector<int64_t> channels = HVPWriterTestChannels(output.get());
    ASSERT_EQ(channels.size(), 1024u + 1);
    size_t at = 0;
    while (channels[at] != 1) ++at;
    EXPECT_LE(at, 1u);
    const auto writes = output->writes();
    EXPECT_EQ(HVPTestPackets(writes[at])[0].payload, std::vector<uint8_t>({'k', 'e', 'y'}));
    EXPECT_EQ(HVPTestPackets(writes[0])[0].payload.size(), 65536u);
    writer->cancel();
}

// Below priority 9 the order is that of creation: the first stream drains before the second.
TEST(HVPMultichannelWriter, OrdinaryStreamsDrainInCreationOrder)
{
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>();
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(output.get());
    YSmartPtr<HVPMultichannelDest> first = writer->outputStreamForChannel(3);
    YSmartPtr<HVPMultichannelDest> second = writer->outputStreamForChannel(4);
    second->setPriority(8);
    const std::vector<uint8_t> bytes(3 * 65536, 1);
    ASSERT_EQ(second->write(bytes.data(), bytes.size()), 0);
    ASSERT_EQ(first->write(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(writer->outputStreamForChannel(3).get(), first.get());
    EXPECT_EQ(writer->rateInfo().bytesWaiting, int64_t(2 * bytes.size()));
    ASSERT_EQ(writer->start(), 0);
    ASSERT_TRUE(output->waitFor([&](int, uint64_t total) { return total >= 2 * bytes.size(); }));
    EXPECT_EQ(HVPWriterTestChannels(output.get()), std::vector<int64_t>({3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(writer->rateInfo().bytesWaiting, 0);
}

// Control packets leave without channel data; a run of them goes in pieces of at most 8,192
// bytes on packet boundaries, and one longer packet goes whole rather than never.
TEST(HVPMultichannelWriter, ControlPacketsLeaveWhileTheWriterWaits)
{
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>();
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(output.get());
    ASSERT_EQ(writer->start(), 0);
    const uint8_t ack[] = {2, 0, 24, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    writer->enqueueControlPacket(ack, sizeof ack);
    ASSERT_TRUE(output->waitFor([](int started, uint64_t) { return started >= 1; }));

    std::vector<uint8_t> large = {5, 0, 0xD0, 0x8C, 0x01}; // 9,000 bytes of payload
    large.resize(5 + 9000, 0xEE);
    writer->enqueueControlPacket(large.data(), large.size());
    for (int i = 0; i < 1000; ++i) writer->enqueueControlPacket(ack, sizeof ack);
    const uint64_t all = sizeof ack * 1001 + large.size();
    ASSERT_TRUE(output->waitFor([&](int, uint64_t total) { return total >= all; }));
    const auto writes = output->writes();
    EXPECT_EQ(writes[0], std::vector<uint8_t>(ack, ack + sizeof ack));
    size_t packets = 0;
    for (const auto& write : writes) {
        const auto parsed = HVPTestPackets(write);
        uint64_t parsedBytes = 0;
        for (const auto& packet : parsed) parsedBytes += packet.payload.size() + (packet.type == 5 ? 5 : 3);
        EXPECT_EQ(parsedBytes, write.size()) << "a write that ends inside a packet";
        if (write.size() > 8192) EXPECT_EQ(write, large);
        packets += parsed.size();
    }
    EXPECT_EQ(packets, 1002u);
}

// The rate from acks: no sample from the first; the peer's last-data times are taken modulo a
// second; a smaller byte count means the 32-bit counter wrapped; acks a second or more apart are
// timed by the local clock, since the peer's times repeat every second.
TEST(HVPMultichannelWriter, RateFromAcks)
{
    halvane::test::FakeClock clock;
    struct Ack {
        uint64_t advance;
        uint32_t bytes, dataTime, sendTime;
        uint64_t rate;
    };
    const struct {
        const char* name;
        std::vector<Ack> acks;
    } cases[] = {
        {"second turns over", {{0, 1000, 999900, 5, 0}, {200, 3000, 100, 6, 10000000}}},
        {"counter wraps", {{0, 4294966296u, 0, 1, 0}, {1000, 1000, 1000, 2, 2000000}}},
        {"smoothed", {{0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}, {100, 1000, 1000, 3, 1000000}, {100, 2000, 2000, 4, 1000000}, {100, 4000, 3000, 5, 1100000}}},
        {"a second apart", {{0, 1000, 0, 1, 0}, {1500000, 3001000, 500000, 2, 2000000}}},
        {"no send time yet", {{0, 1000, 0, 0, 0}, {100, 2000, 100, 1, 0}}},
    };
    for (const auto& c : cases) {
        YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(YMake<HVPTestOutput>().get());
        for (const Ack& ack : c.acks) {
            clock.advanceMicroseconds(ack.advance);
            HVPWriterTestFeedAck(writer.get(), ack.bytes, ack.dataTime, ack.sendTime);
            EXPECT_EQ(uint64_t(writer->rateInfo().bytesPerSecond), ack.rate) << c.name;
        }
        EXPECT_EQ(writer->rateInfo().roundTripMicroseconds, 0);
        EXPECT_EQ(writer->rateInfo().sampleMicroseconds, int64_t(clock.nowMicroseconds()));
    }
    // Eleven bytes are no ack: the next one is still the first.
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(YMake<HVPTestOutput>().get());
    const std::vector<uint8_t> shortAck = HVPWriterTestAck(1000, 0, 1);
    writer->handleAck(shortAck.data(), 11);
    HVPWriterTestFeedAck(writer.get(), 2000, 100, 2);
    EXPECT_EQ(writer->rateInfo().bytesPerSecond, 0);
}

// After the writer failed or was cancelled, channel writes answer that instead of taking bytes
// that would never leave.
TEST(HVPMultichannelWriter, WritesAnswerTheWritersFailure)
{
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>(true, kYResultBrokenPipe);
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(output.get());
    YSmartPtr<HVPWriterTestErrors> errors = YMake<HVPWriterTestErrors>();
    writer->errorEvent().addSynchronous(errors.get(), &HVPWriterTestErrors::onError);
    YSmartPtr<HVPMultichannelDest> stream = writer->outputStreamForChannel(0);
    ASSERT_EQ(writer->start(), 0);
    ASSERT_EQ(stream->write("abc", 3), 0);
    ASSERT_EQ(errors->waitForError(), kYResultBrokenPipe);
    EXPECT_EQ(writer->failure(), kYResultBrokenPipe);
    EXPECT_EQ(stream->write("def", 3), kYResultBrokenPipe);

    YSmartPtr<HVPMultichannelWriter> cancelled = YMake<HVPMultichannelWriter>(YMake<HVPTestOutput>().get());
    YSmartPtr<HVPMultichannelDest> other = cancelled->outputStreamForChannel(1);
    cancelled->cancel();
    EXPECT_EQ(other->write("x", 1), kYResultCancelled);
    cancelled = nullptr;
    EXPECT_EQ(other->write("x", 1), kYResultCancelled); // the writer is gone
    EXPECT_EQ(writer->writeMessage(1, "x", 1, 0), -1);
}

// A producer's wait for room ends as packets go out, not at its time-out; it answers false while
// the backlog stays above the limit, and at once when the writer is cancelled.
TEST(HVPMultichannelWriter, AWaitForRoomEndsAsPacketsGoOut)
{
    const auto seconds = [](auto since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>(false);
    YSmartPtr<HVPMultichannelWriter> writer = YMake<HVPMultichannelWriter>(output.get());
    ASSERT_EQ(writer->start(), 0);
    YSmartPtr<HVPMultichannelDest> stream = writer->outputStreamForChannel(2);
    const std::vector<uint8_t> megabyte(1 << 20, 0x5A);
    ASSERT_EQ(stream->write(megabyte.data(), megabyte.size()), 0);
    // The first packet waits at the closed gate; the rest stays in the stream.
    ASSERT_TRUE(output->waitFor([](int started, uint64_t) { return started >= 1; }));
    EXPECT_FALSE(writer->waitForBacklog(512 * 1024, 0.05));
    auto start = std::chrono::steady_clock::now();
    bool roomCame = false;
    std::thread producer([&] { roomCame = writer->waitForBacklog(512 * 1024, 60.0); });
    output->open();
    producer.join();
    EXPECT_TRUE(roomCame);
    EXPECT_LT(seconds(start), 30.0);
    ASSERT_TRUE(output->waitFor([&](int, uint64_t total) { return total >= megabyte.size(); }));
    writer->cancel();

    YSmartPtr<HVPTestOutput> stuck = YMake<HVPTestOutput>(false);
    YSmartPtr<HVPMultichannelWriter> ended = YMake<HVPMultichannelWriter>(stuck.get());
    ASSERT_EQ(ended->start(), 0);
    ASSERT_EQ(ended->outputStreamForChannel(2)->write(megabyte.data(), megabyte.size()), 0);
    start = std::chrono::steady_clock::now();
    std::thread waiting([&] { roomCame = ended->waitForBacklog(0, 60.0); });
    ended->cancel();
    stuck->cancel();
    waiting.join();
    EXPECT_FALSE(roomCame);
    EXPECT_LT(seconds(start), 30.0);
}
