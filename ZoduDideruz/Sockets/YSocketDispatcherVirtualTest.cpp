/*
 * Puts two dispatchers back to back, over a socketpair and again over TCP, and runs many
 * connections through the one link. In each test listeners sit on the left side and connects come
 * from the right, so a pair holds a client of the right dispatcher and the server accepted on the
 * left. Patterned bytes with a seed per direction then flow both ways, through blocking calls on
 * threads or through asynchronous streams on a run loop. The last test ends single connections and
 * checks that the link and the remaining connection carry on.
 */
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/VirtualSocketTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

// One send takes at most 65531 bytes into a frame, so 4194304 bytes need at least 65 frames in
// each direction.
constexpr uint64_t kDispatcherVirtualVolume = 4 * 1024 * 1024;

class YSocketDispatcherVirtualLink : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Links, YSocketDispatcherVirtualLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TCP" : "Socketpair"; });

TEST_P(YSocketDispatcherVirtualLink, ConnectionsToBothPortsCarryBytesBothWaysAtOnce)
{
    BackToBack link(GetParam());
    auto port0 = virtualListener(link.left, 0);
    auto port1 = virtualListener(link.left, 1);
    ASSERT_TRUE(port0 && port1);

    std::vector<VirtualPair> pairs;
    pairs.push_back(virtualPair(link.right, port0, 0));
    pairs.push_back(virtualPair(link.right, port1, 1));
    // The blocking connect with the time-out the product uses, accepted meanwhile.
    VirtualPair blocking;
    blocking.client = link.right->socket();
    // The connect blocks until the other side accepts, so it needs its own thread. If the accept
    // below fails, leaving the test still waits for this task, while blocking, declared earlier,
    // is alive.
    std::future<YResult> connected = std::async(std::launch::async, [&] {
        return blocking.client->connectWithTimeout(virtualPort(1), 60.0);
    });
    ASSERT_EQ(port1->acceptWithTimeout(&blocking.server, kBound), 0);
    ASSERT_EQ(connected.get(), 0);
    pairs.push_back(blocking);
    for (const VirtualPair& pair : pairs) ASSERT_TRUE(pair.client && pair.server);
    EXPECT_EQ(pairs[1].server->localEndpoint()->port(), 1);

    std::vector<std::future<YResult>> writes;
    std::vector<std::future<std::string>> reads;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Pair 0 gets seeds 0 and 1, pair 1 gets 2 and 3, pair 2 gets 4 and 5. With a seed of its
        // own for each direction, bytes delivered to the wrong connection show up as a mismatch.
        const int up = int(i) * 2, down = int(i) * 2 + 1;
        // Plain pointers suffice: pairs keeps the sockets, and the futures, declared after it,
        // wait for their tasks before it goes.
        YSocket* client = pairs[i].client;
        YSocket* server = pairs[i].server;
        writes.push_back(std::async(std::launch::async, writePattern, client, kDispatcherVirtualVolume, up));
        writes.push_back(std::async(std::launch::async, writePattern, server, kDispatcherVirtualVolume, down));
        reads.push_back(std::async(std::launch::async, readPattern, server, kDispatcherVirtualVolume, up));
        reads.push_back(std::async(std::launch::async, readPattern, client, kDispatcherVirtualVolume, down));
    }
    for (auto& write : writes) EXPECT_EQ(write.get(), 0);
    for (auto& read : reads) EXPECT_EQ(read.get(), "");
    // Exact equality: frame headers and the connect exchange do not count as bytes of the socket.
    EXPECT_EQ(pairs[0].client->totalBytesWritten(), kDispatcherVirtualVolume);
    EXPECT_EQ(pairs[0].server->totalBytesRead(), kDispatcherVirtualVolume);
}

// Drives one direction of a connection with the asynchronous stream operations on a run loop.
class VirtualLoopTransfer : public YObject {
public:
    VirtualLoopTransfer(YSocket* from, YSocket* to, int seed)
        : out(YSocketOutputStream::streamWithSocket(from)), in(YSocketInputStream::streamWithSocket(to)),
          sent(pattern(kDispatcherVirtualVolume, seed)), received(kDispatcherVirtualVolume)
    {
    }
    void start(YRunLoop* loop)
    {
        // Both vectors are lent to the streams until the callbacks come, so they must not be
        // resized or freed before done() is true.
        out->writeAsync(loop, sent.data(), sent.size(), YMakeSelectorMethod(this, &VirtualLoopTransfer::wrote));
        in->readFullyAsync(loop, received.data(), received.size(), YMakeSelectorMethod(this, &VirtualLoopTransfer::read));
    }
    void wrote(YOutputStream*, YResult result) { writeResult = result; }
    void read(YResult result) { readResult = result; }
    // Both results start at 1, which here means that the callback has not come yet.
    bool done() const { return writeResult != 1 && readResult != 1; }

    YSmartPtr<YSocketOutputStream> out;
    YSmartPtr<YSocketInputStream> in;
    std::vector<uint8_t> sent, received;
    YResult writeResult = 1, readResult = 1;
};

TEST_P(YSocketDispatcherVirtualLink, SocketStreamsRunOnTheIOLoopAsPollSources)
{
    BackToBack link(GetParam());
    auto port0 = virtualListener(link.left, 0);
    auto port1 = virtualListener(link.left, 1);
    VirtualPair first = virtualPair(link.right, port0, 0);
    VirtualPair second = virtualPair(link.right, port1, 1);
    ASSERT_TRUE(first.server && second.server);

    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    std::vector<YSmartPtr<VirtualLoopTransfer>> transfers = {
        YMake<VirtualLoopTransfer>(first.client, first.server, 1), YMake<VirtualLoopTransfer>(first.server, first.client, 2),
        YMake<VirtualLoopTransfer>(second.client, second.server, 3), YMake<VirtualLoopTransfer>(second.server, second.client, 4)};
    for (auto& transfer : transfers) transfer->start(loop);
    EXPECT_TRUE(pumpUntil([&] {
        for (auto& transfer : transfers)
            if (!transfer->done()) return false;
        return true;
    }, 120.0, loop));
    // After a pump that ran out of time, a transfer that hung still holds 1 and fails here under
    // its own result.
    for (auto& transfer : transfers) {
        EXPECT_EQ(transfer->writeResult, 0);
        EXPECT_EQ(transfer->readResult, 0);
        EXPECT_TRUE(transfer->sent == transfer->received);
    }
}

TEST_P(YSocketDispatcherVirtualLink, ClosingOneConnectionLeavesTheOthersAndTheLink)
{
    LogCapture log;
    BackToBack link(GetParam());
    auto listener = virtualListener(link.left, 1);
    VirtualPair kept = virtualPair(link.right, listener, 1);
    VirtualPair closed = virtualPair(link.right, listener, 1);
    VirtualPair stuffed = virtualPair(link.right, listener, 1);
    ASSERT_TRUE(kept.server && closed.server && stuffed.server);

    // A connection that ends here: the peer reads what was sent before the end, then -103,
    // and sends no more on it.
    ASSERT_EQ(writePattern(closed.client, 1000, 7), 0);
    closed.client = nullptr;
    EXPECT_EQ(readPattern(closed.server, 1000, 7), "");
    EXPECT_EQ(closed.server->pollReadWithTimeout(kBound), kYResultEOF);
    uint8_t byte = 0;
    // Starts at 1 so that the 0 expected below proves that the failing call sets the count.
    uint64_t count = 1;
    EXPECT_EQ(closed.server->receiveFrom(&byte, 1, &count, nullptr), kYResultEOF);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(closed.server->sendTo("late", 4, &count, nullptr), kYResultEOF);

    // A socket closed while the reader delivers into it (its buffer fills from the first
    // 131072 bytes on): the rest of what comes for it is dropped and the link goes on, so the
    // whole flood leaves the other side.
    std::future<YResult> flood = std::async(std::launch::async, writePattern, stuffed.server, 400000, 9);
    // Waits for the first bytes, so that the close falls into a running delivery. Nobody reads the
    // 400000 bytes, of which the buffer can hold only 131072.
    ASSERT_EQ(stuffed.client->pollReadWithTimeout(kBound), 0);
    // Closes but keeps the reference, so the socket can still be asked: a close on this side
    // answers kYResultCancelled, one by the peer kYResultEOF.
    stuffed.client->close();
    EXPECT_EQ(stuffed.client->pollReadWithTimeout(kBound), kYResultCancelled);
    // Checks only that the writer ends, not its result.
    EXPECT_EQ(flood.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    stuffed.client = nullptr;

    std::future<YResult> up = std::async(std::launch::async, writePattern, kept.client, 300000, 11);
    std::future<YResult> down = std::async(std::launch::async, writePattern, kept.server, 300000, 12);
    // The client is not read until all of seed 11 has arrived. Meanwhile the 300000 bytes coming
    // down exceed its buffer, and the way up must not stall with them.
    EXPECT_EQ(readPattern(kept.server, 300000, 11), "");
    EXPECT_EQ(readPattern(kept.client, 300000, 12), "");
    EXPECT_EQ(up.get(), 0);
    EXPECT_EQ(down.get(), 0);
    // Late data for the closed sockets must not be treated like data for an unknown number, which
    // logs this text.
    EXPECT_FALSE(log.contains("YSocketDispatcherVirtual", kYLogLevelDebug, "bad target"));
    EXPECT_FALSE(log.contains("YSocketDispatcherVirtual", kYLogLevelDebug, "failing"));
    // A dispatcher that has failed hands out no more sockets, so this shows both ends still
    // running.
    EXPECT_TRUE(link.left->socket());
    EXPECT_TRUE(link.right->socket());
}

} // namespace
