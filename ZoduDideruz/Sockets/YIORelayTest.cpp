/*
 * Runs a relay between two loopback socket pairs and checks what each side receives, which
 * failures are reported and how often. The client's side and the agent's input are real sockets,
 * while the agent's output is a recorder whose result and completion time the test controls. Tests
 * pump the run loop by hand, so nothing is relayed between pumps and the state in between can be
 * checked. The last test drives a single direction with a fake clock to check the rate arithmetic.
 */
#include "ZoduDideruz/Sockets/YIORelay.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

// An output that keeps every asynchronous write as one chunk and completes it on the loop,
// with a result the test chooses.
class RecordingOutput : public YOutputStream, public MOutputStreamAsyncWrite {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        // The caller gets a void*, so the conversion to the interface has to happen here: with two
        // bases, the interface part can lie at a different address from the start of the object.
        if (name == MOutputStreamAsyncWrite::kClassName)
            return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
        return YOutputStream::cast(name);
    }
    YResult write(const void*, uint64_t) override { return kYResultNotImplemented; }
    YResult writeAsync(YRunLoop* loop, const void* bytes, uint64_t length, Completion* completion) override
    {
        // The bytes are copied because the relay reads its next piece into the same buffer.
        chunks.emplace_back(static_cast<const char*>(bytes), length);
        // Bytes count as written as soon as the write is queued, and only if the chosen result is
        // success, so a test can see the total before the completion has run.
        if (result == 0) bytesWritten_ += length;
        completion_ = completion;
        // Going through the loop keeps the completion out of the writeAsync call. With hold set
        // nothing is queued, and the test calls complete itself.
        if (!hold) loop->performSelector(YMakeSelector(this, &RecordingOutput::complete), false);
        return 0;
    }
    void cancelAsyncWrite() override
    {
        ++cancels;
        // A complete already queued on the loop then finds no completion and does nothing.
        completion_ = nullptr;
    }
    void complete()
    {
        // Moved out before the call, so that a write started from inside the completion can store
        // its own without losing it.
        YSmartPtr<Completion> completion = std::move(completion_);
        if (completion) completion->perform(this, result);
    }
    std::string all() const
    {
        std::string out;
        for (const auto& chunk : chunks)
            out += chunk;
        return out;
    }
    std::vector<std::string> chunks;
    YResult result = 0;
    bool hold = false;
    int cancels = 0;
    YSmartPtr<Completion> completion_;
};

class Listener : public YObject {
public:
    void failed(YIORelay* relay, YResult result)
    {
        calls.push_back(result);
        // Kept without a reference and used only to compare identity.
        lastRelay = relay;
    }
    std::vector<YResult> calls;
    YIORelay* lastRelay = nullptr;
};

struct Fixture {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    StreamPair client = loopbackPair(); // client.client is the user's end, client.server the relay's
    StreamPair agent = loopbackPair();  // agent.server is the agent's end of its input
    YSmartPtr<RecordingOutput> agentOutput = YMake<RecordingOutput>();
    YSmartPtr<YIORelay> relay = YIORelay::relayWithStreams(
        loop, YSocketInputStream::streamWithSocket(client.server),
        YSocketOutputStream::streamWithSocket(client.server),
        YSocketInputStream::streamWithSocket(agent.client), agentOutput, "HVConnectorGSTunnel");
    YSmartPtr<Listener> listener = YMake<Listener>();

    // Registered before a test can call start, so that even a failure of the first read is
    // recorded.
    Fixture() { relay->addFailureListener(YMakeSelectorMethod(listener.get(), &Listener::failed)); }
};

TEST(YIORelay, ClientThatSendsAndClosesIsRelayedWholeThenReportedOnce)
{
    Fixture f;
    LogCapture capture;
    f.relay->start();
    const std::string payload = patternBytes(100000);
    // 100,000 bytes exceed three full buffers of 32,768 (98,304), so at least four writes are
    // needed. The send happens before the loop is pumped, so the sockets have to hold the whole
    // payload.
    ASSERT_EQ(::send(f.client.client->descriptor(), payload.data(), payload.size(), 0), 100000);
    f.client.client->close();
    EXPECT_TRUE(pumpUntil([&] { return !f.listener->calls.empty(); }, kBound, f.loop));
    // Pumping on after the first report gives a wrong second one the chance to show up.
    pumpPending(f.loop);
    EXPECT_TRUE(f.agentOutput->all() == payload);
    for (const auto& chunk : f.agentOutput->chunks)
        EXPECT_LE(chunk.size(), 32768u);
    EXPECT_EQ(f.listener->calls, (std::vector<YResult>{kYResultEOF}));
    EXPECT_EQ(f.listener->lastRelay, f.relay.get());
    EXPECT_TRUE(capture.contains("YIORelay", 3, "relay HVConnectorGSTunnel fail -103, isAgent 0"));
    EXPECT_EQ(f.relay->clientToAgentBytes(), 100000u);
    // The agent's direction still runs.
    std::string text(f.relay->description()->UTF8String());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("a2c: RS: isRead 1 write pending 0\n", 0), 0u) << text;
    EXPECT_EQ(f.loop->sourceCount(), 1);
    f.relay->stop();
    EXPECT_EQ(f.loop->sourceCount(), 0);
}

TEST(YIORelay, AgentBytesReachTheClient)
{
    Fixture f;
    f.relay->start();
    const std::string payload = patternBytes(70000, 3);
    ASSERT_EQ(::send(f.agent.server->descriptor(), payload.data(), payload.size(), 0), 70000);
    EXPECT_TRUE(pumpUntil([&] { return f.relay->agentToClientBytes() == payload.size(); }, kBound, f.loop));
    EXPECT_TRUE(readRaw(f.client.client->descriptor(), payload.size()) == payload);
    f.agent.server->close();
    EXPECT_TRUE(pumpUntil([&] { return !f.listener->calls.empty(); }, kBound, f.loop));
    EXPECT_EQ(f.listener->calls, (std::vector<YResult>{kYResultEOF}));
}

TEST(YIORelay, DirectionWhoseOutputFailsReportsOnceAndReadsNoMore)
{
    Fixture f;
    // The recorder still accepts the write and returns 0; the failure arrives later through the
    // completion.
    f.agentOutput->result = kYResultBrokenPipe;
    f.relay->start();
    ASSERT_EQ(::send(f.client.client->descriptor(), "abc", 3, 0), 3);
    EXPECT_TRUE(pumpUntil([&] { return !f.listener->calls.empty(); }, kBound, f.loop));
    ASSERT_EQ(::send(f.client.client->descriptor(), "more", 4, 0), 4);
    // The bytes are in the relay's socket; a direction that still read would take them now.
    for (int i = 0; i < 1000000 && f.client.server->bytesAvailable() < 4; ++i) {
    }
    // The wait above reads no data and does not pump the loop, so the four bytes are known to be
    // waiting before the relay gets its chance to take them.
    ASSERT_EQ(f.client.server->bytesAvailable(), 4);
    pumpPending(f.loop);
    pumpPending(f.loop);
    EXPECT_EQ(f.listener->calls, (std::vector<YResult>{kYResultBrokenPipe}));
    // Only "abc" was read: the count would be 7 if the direction had gone on after the failure.
    EXPECT_EQ(f.relay->clientInput()->bytesRead(), 3u);
    EXPECT_EQ(f.agentOutput->chunks.size(), 1u);
}

TEST(YIORelay, InputEndingWhileAWriteIsInFlightDeliversThenReports)
{
    Fixture f;
    // The write completes only when the test says so.
    f.agentOutput->hold = true;
    f.relay->start();
    ASSERT_EQ(::send(f.client.client->descriptor(), "last", 4, 0), 4);
    EXPECT_TRUE(pumpUntil([&] { return f.agentOutput->chunks.size() == 1; }, kBound, f.loop));
    f.client.client->close();
    // The close goes unnoticed for now, because a direction does not read while its write is out.
    // The four bytes therefore stay pending and no failure has been reported.
    pumpPending(f.loop);
    EXPECT_EQ(f.relay->clientToAgentPending(), 4);
    EXPECT_TRUE(f.listener->calls.empty());
    f.agentOutput->hold = false;
    // Finishing the write lets the direction read again, and that read is the one that meets the
    // end of the stream.
    f.agentOutput->complete();
    EXPECT_TRUE(pumpUntil([&] { return !f.listener->calls.empty(); }, kBound, f.loop));
    EXPECT_EQ(f.agentOutput->all(), "last");
    EXPECT_EQ(f.listener->calls, (std::vector<YResult>{kYResultEOF}));
}

TEST(YIORelay, StartedIdleRelayDescribesBothDirections)
{
    Fixture f;
    f.relay->start();
    pumpPending(f.loop);
    EXPECT_EQ(std::string(f.relay->description()->UTF8String()),
              "a2c: RS: isRead 1 write pending 0\nc2a: RS: isRead 1 write pending 0\n");
    EXPECT_EQ(f.relay->clientToAgentPending(), 0);
    EXPECT_EQ(f.relay->agentToClientPending(), 0);
    f.relay->stop();
    EXPECT_EQ(std::string(f.relay->description()->UTF8String()),
              "a2c: RS: isRead 0 write pending 0\nc2a: RS: isRead 0 write pending 0\n");
}

TEST(YIORelaySingle, RateIsSampledAtMostOnceASecond)
{
    FakeClock clock;
    auto loop = YRunLoop::create();
    StreamPair pair = loopbackPair();
    auto output = YMake<RecordingOutput>();
    auto single =
        YMake<YIORelaySingle>(loop, YSocketInputStream::streamWithSocket(pair.server), output, "c->a");
    EXPECT_EQ(single->rate(), 0); // baseline
    single->start();
    ASSERT_EQ(::send(pair.client->descriptor(), "0123456789", 10, 0), 10);
    EXPECT_TRUE(pumpUntil([&] { return single->bytesWritten() == 10; }, kBound, loop));
    // Half a second after the baseline is too soon for a new sample, so the rate stays 0 although
    // ten bytes have been written.
    clock.advanceSeconds(0.5);
    EXPECT_EQ(single->rate(), 0);
    clock.advanceSeconds(0.75);
    int64_t rate = single->rate();
    EXPECT_EQ(rate, 8); // 10 bytes in 1.25 s
    clock.advanceSeconds(0.5);
    // Only 0.5 s after the last sample the stored rate is returned; a fresh sample would give 0,
    // as no bytes were added since.
    EXPECT_EQ(single->rate(), rate);
    EXPECT_GT(single->lastWriteTime(), 0);
    single->stop();
}

} // namespace
