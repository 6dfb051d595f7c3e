#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"

#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A destination that records what it gets; its writes wait while the gate is shut, and its
// cancel makes a waiting write return -3, as a socket's close does.
class GatedDestination : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit GatedDestination(bool open, YResult failWith = kYResultOK) : open_(open), failWith_(failWith) {}

    YResult write(const void* bytes, uint64_t length) override
    {
        std::unique_lock<std::mutex> lock(gate_);
        ++writesStarted;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || closed_; });
        if (closed_) return kYResultCancelled;
        if (failWith_ < 0) return failWith_;
        received.insert(received.end(), static_cast<const uint8_t*>(bytes),
                        static_cast<const uint8_t*>(bytes) + length);
        return kYResultOK;
    }
    void cancel() override
    {
        std::lock_guard<std::mutex> lock(gate_);
        closed_ = true;
        changed_.notify_all();
    }
    void* cast(YClassName name) const override
    {
        return name == kClassName ? self() : YOutputStream::cast(name);
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(gate_);
        open_ = true;
        changed_.notify_all();
    }
    // Until the writer thread is inside a write (bounded).
    bool waitForWrite()
    {
        std::unique_lock<std::mutex> lock(gate_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return writesStarted > 0; });
    }
    bool wasClosed()
    {
        std::lock_guard<std::mutex> lock(gate_);
        return closed_;
    }
    // Until the stream over it has closed it (bounded).
    bool waitForClose()
    {
        std::unique_lock<std::mutex> lock(gate_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_; });
    }

    std::vector<uint8_t> received;
    int writesStarted = 0;

private:
    std::mutex gate_;
    std::condition_variable changed_;
    bool open_;
    bool closed_ = false;
    YResult failWith_;
};
const YClassName GatedDestination::kClassName = "GatedDestination";

class FailureListener : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void onFailure(YDestStreamingBuffer* buffer, YResult result)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(buffer, result);
    }
    std::mutex mutex;
    std::vector<std::pair<YDestStreamingBuffer*, YResult>> calls;
};
const YClassName FailureListener::kClassName = "FailureListener";

// A listener that holds the writer thread in its call until it is let go.
class HoldingFailureListener : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void onFailure(YDestStreamingBuffer*, YResult result)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        results.push_back(result);
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
    }
    bool waitForCall()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !results.empty(); });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<YResult> results;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};
const YClassName HoldingFailureListener::kClassName = "HoldingFailureListener";

std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 31 + i / 253);
    return bytes;
}

TEST(YDestStreamingBuffer, CapacityIsAPowerOfTwo)
{
    for (auto [requested, expected] : {std::pair<int64_t, int64_t>{100000, 131072}, {32768, 32768}, {5, 8}}) {
        auto buffer = YMake<YDestStreamingBuffer>(YMake<GatedDestination>(true).get(), requested);
        EXPECT_EQ(buffer->capacity(), expected) << requested;
        EXPECT_EQ(buffer->freeSpace(), expected);
        EXPECT_NE(YCastPtr<MDestStreamBuffer>(buffer.get()), nullptr);
    }
}

TEST(YDestStreamingBuffer, AWriteLargerThanTheBufferArrivesInOrder)
{
    auto destination = YMake<GatedDestination>(false);
    auto buffer = YMake<YDestStreamingBuffer>(destination.get(), 32768);
    const std::vector<uint8_t> sent = pattern(100000);
    YResult result = 1;
    std::thread writer([&] { result = buffer->write(sent.data(), sent.size()); });
    // The writer thread is stuck on the shut gate, so the caller must block on the full buffer.
    ASSERT_TRUE(destination->waitForWrite());
    destination->open();
    writer.join();
    EXPECT_EQ(result, kYResultOK);
    EXPECT_EQ(buffer->flush(), kYResultOK);
    EXPECT_EQ(buffer->freeSpace(), buffer->capacity());
    EXPECT_TRUE(destination->received == sent);
}

TEST(YDestStreamingBuffer, ADestinationFailureIsKept)
{
    auto destination = YMake<GatedDestination>(true, kYResultSocketResetByPeer);
    auto buffer = YMake<YDestStreamingBuffer>(destination.get(), 1024);
    auto listener = YMake<FailureListener>();
    buffer->failureListeners().addSynchronous(listener.get(), &FailureListener::onFailure);
    const uint8_t bytes[10] = {};
    ASSERT_EQ(buffer->write(bytes, sizeof bytes), kYResultOK);
    EXPECT_EQ(buffer->flush(), kYResultSocketResetByPeer);
    EXPECT_EQ(buffer->write(bytes, sizeof bytes), kYResultSocketResetByPeer);
    EXPECT_EQ(buffer->waitForSpace(0), kYResultSocketResetByPeer);
    buffer->close();
    std::lock_guard<std::mutex> lock(listener->mutex);
    ASSERT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(listener->calls[0].first, buffer.get());
    EXPECT_EQ(listener->calls[0].second, kYResultSocketResetByPeer);
}

// The owner lets go of the stream while its writer thread tells the listeners of a failure:
// the stream lives on until the call is over and is then destroyed on the writer thread (its
// close reaches the destination), never while the thread still uses it.
TEST(YDestStreamingBuffer, AnOwnerLettingGoWhileTheListenersAreToldLeavesTheStreamToTheWriterThread)
{
    auto destination = YMake<GatedDestination>(true, kYResultSocketResetByPeer);
    auto listener = YMake<HoldingFailureListener>();
    auto buffer = YMake<YDestStreamingBuffer>(destination.get(), 1024);
    buffer->failureListeners().addSynchronous(listener.get(), &HoldingFailureListener::onFailure);
    const uint8_t bytes[10] = {};
    ASSERT_EQ(buffer->write(bytes, sizeof bytes), kYResultOK);
    ASSERT_TRUE(listener->waitForCall());
    buffer = nullptr;
    EXPECT_FALSE(destination->wasClosed());
    listener->release();
    EXPECT_TRUE(destination->waitForClose());
    EXPECT_EQ(listener->results, std::vector<YResult>{kYResultSocketResetByPeer});
}

TEST(YDestStreamingBuffer, WaitForSpaceAnswersByTheLowWaterMark)
{
    auto destination = YMake<GatedDestination>(false);
    auto buffer = YMake<YDestStreamingBuffer>(destination.get(), 8192);
    EXPECT_EQ(buffer->waitForSpace(0), kYResultOK);
    const std::vector<uint8_t> bytes = pattern(8192 - 1000);
    ASSERT_EQ(buffer->write(bytes.data(), bytes.size()), kYResultOK);
    ASSERT_TRUE(destination->waitForWrite());
    EXPECT_EQ(buffer->freeSpace(), 1000);
    EXPECT_EQ(buffer->fillPercent(), 87u);
    EXPECT_EQ(buffer->waitForSpace(0), kYResultOK); // the default mark: one free byte is enough
    buffer->setLowWater(4096);
    EXPECT_EQ(buffer->waitForSpace(0), kYResultSocketInProgress);
    EXPECT_EQ(buffer->waitForSpace(0.02), kYResultSocketInProgress);
    destination->open();
    EXPECT_EQ(buffer->waitForSpace(10), kYResultOK);
}

TEST(YDestStreamingBuffer, CloseEndsABlockedSend)
{
    auto destination = YMake<GatedDestination>(false);
    auto buffer = YMake<YDestStreamingBuffer>(destination.get(), 64);
    const std::vector<uint8_t> bytes = pattern(64);
    ASSERT_EQ(buffer->write(bytes.data(), bytes.size()), kYResultOK);
    ASSERT_TRUE(destination->waitForWrite());
    // A second writer blocks on the full buffer; closing must release it as well.
    YResult blocked = 1;
    std::thread writer([&] { blocked = buffer->write(bytes.data(), bytes.size()); });
    buffer->close();
    writer.join();
    EXPECT_EQ(blocked, kYResultCancelled);
    EXPECT_TRUE(destination->wasClosed());
    EXPECT_TRUE(destination->received.empty());
    EXPECT_EQ(buffer->write(bytes.data(), 1), kYResultCancelled);
    EXPECT_EQ(buffer->flush(), kYResultCancelled);
}

// Writes whose callers send their own bytes (callerSends, then sendFromCaller) mixed with plain
// ones, over a TCP connection whose reader takes small bites: whenever the socket takes no more,
// the writer thread goes on from where a caller stopped, and a caller never sends while it does.
// Every byte arrives once, in order.
TEST(YDestStreamingBuffer, CallersSendWhatTheSocketTakesAndTheWriterThreadTheRest)
{
    using namespace halvane::test::sockets;
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.client && pair.server);
    // Small socket buffers, so that the socket often takes only part of what a caller sends.
    const int small = 16384;
    ASSERT_EQ(setsockopt(pair.client->descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    ASSERT_EQ(setsockopt(pair.server->descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    auto output = YSocketOutputStream::streamWithSocket(pair.client);
    auto buffer = YMake<YDestStreamingBuffer>(output.get(), 65536);
    const std::string sent = patternBytes(4u << 20);
    YResult failure = kYResultOK;
    std::thread writer([&] {
        size_t round = 0;
        for (size_t at = 0; at < sent.size() && failure == kYResultOK; at += 10000, ++round) {
            const size_t length = std::min<size_t>(10000, sent.size() - at);
            const bool callerSends = round % 3 != 0;
            failure = buffer->writeBoth(sent.data() + at, 5, sent.data() + at + 5, length - 5, callerSends);
            if (callerSends) buffer->sendFromCaller();
        }
    });
    std::string received;
    char bite[4096];
    const int descriptor = pair.server->descriptor();
    while (received.size() < sent.size()) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, int(kBound * 1000)) <= 0) break;
        const ssize_t got = ::recv(descriptor, bite, sizeof bite, 0);
        if (got <= 0) break;
        received.append(bite, size_t(got));
    }
    // Bytes left in the buffer that nobody sends would leave the writer waiting for room.
    if (received.size() < sent.size()) buffer->close();
    writer.join();
    EXPECT_EQ(failure, kYResultOK);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_EQ(buffer->flush(), kYResultOK);
    EXPECT_TRUE(received == sent);
}

} // namespace
