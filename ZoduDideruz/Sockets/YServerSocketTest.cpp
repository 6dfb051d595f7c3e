/*
 * Checks listening, accepting and connecting over real loopback sockets, both with blocking calls
 * and through a run loop that the tests pump themselves. A recorder object serves as completion
 * for accepts and connects and counts its calls, so that a test can tell one report from none or
 * two. The asynchronous tests also compare the loop's source count, since a source left behind
 * would keep its socket alive.
 */
#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"

#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

class AcceptRecorder : public YObject {
public:
    void accepted(YServerSocket* listener, YResult result, YSocket* socket)
    {
        ++calls;
        last = result;
        lastListener = listener;
        // Taking a reference here keeps the accepted socket alive for the checks after the call.
        if (socket) sockets.push_back(YSmartPtr<YSocket>(socket));
        // Arms again from inside the completion, which works because the listener has already
        // cleared its armed state by then.
        if (again && result == 0)
            listener->acceptAsync(loop, YMakeSelectorMethod(this, &AcceptRecorder::accepted), nullptr);
    }
    void other(YServerSocket*, YResult, YSocket*) { ++otherCalls; }
    void connected(YSocket*, YResult result)
    {
        ++connectCalls;
        connectResult = result;
    }
    int calls = 0, otherCalls = 0, connectCalls = 0;
    // Both start at 1 so that a stored 0 can only come from a call that reported success.
    YResult last = 1, connectResult = 1;
    YServerSocket* lastListener = nullptr;
    std::vector<YSmartPtr<YSocket>> sockets;
    bool again = false;
    YRunLoop* loop = nullptr;
};

TEST(YServerSocket, ServerSocketBindsWithoutListening)
{
    auto listener = YSocketPosix::serverSocketForEndpoint(loopbackEndpoint(0));
    ASSERT_TRUE(listener);
    // Port 0 lets the system choose a free port, so the real one is read back.
    int32_t port = static_cast<int32_t>(listener->localEndpoint()->port());
    EXPECT_GT(port, 0);
    // Bound but not listening: a connect is refused.
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    EXPECT_EQ(client->connectWithTimeout(loopbackEndpoint(port), kBound), kYResultSocketConnectionRefused);
    EXPECT_EQ(listener->listen(4), 0);
    auto second = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    // The connect succeeds though nobody calls accept: the system completes it into the backlog.
    EXPECT_EQ(second->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    // The same endpoint cannot be bound twice while the first listens.
    EXPECT_FALSE(YSocketPosix::serverSocketForEndpoint(loopbackEndpoint(port)));
    EXPECT_FALSE(YSocketPosix::serverSocketForEndpoint(nullptr));
}

TEST(YServerSocket, AcceptWithoutWaitingAndOnAClosedListener)
{
    int32_t port = 0;
    auto listener = loopbackListener(&port);
    ASSERT_TRUE(listener);
    YSmartPtr<YSocket> accepted;
    {
        LogCapture capture;
        EXPECT_EQ(listener->accept(&accepted), kYResultFail);
    }
    EXPECT_FALSE(accepted);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(listener->acceptWithTimeout(&accepted, 0.2), kYResultTimeout);
    // Allows the wait to end up to 10 ms before the 200 ms asked for, and still catches a call
    // that returned at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
    ASSERT_TRUE(accepted);
    // The accepted socket's peer is the client itself, which proves which connection was taken.
    EXPECT_TRUE(accepted->peerEndpoint()->isEqual(client->localEndpoint()));
    listener->close();
    EXPECT_EQ(listener->accept(&accepted), kYResultNotReady);
    EXPECT_EQ(listener->listen(1), kYResultNotReady);
}

TEST(YServerSocket, AsyncAcceptArmedTwiceReportsOnceWithTheSocket)
{
    int32_t port = 0;
    auto listener = loopbackListener(&port);
    ASSERT_TRUE(listener);
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    EXPECT_EQ(
        listener->acceptAsync(loop, YMakeSelectorMethod(recorder.get(), &AcceptRecorder::accepted), nullptr),
        0);
    // The second arming answers 0 yet is ignored: its completion is not stored, so `otherCalls`
    // must stay 0 and the loop must keep a single source.
    EXPECT_EQ(
        listener->acceptAsync(loop, YMakeSelectorMethod(recorder.get(), &AcceptRecorder::other), "again"), 0);
    EXPECT_EQ(loop->sourceCount(), 1);
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    auto second = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    // Two connections wait, but the one armed accept takes the first; the second stays in the
    // backlog, because the recorder does not arm again.
    ASSERT_EQ(second->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, kBound, loop));
    pumpPending(loop);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->otherCalls, 0);
    EXPECT_EQ(recorder->last, 0);
    EXPECT_EQ(recorder->lastListener, listener.get());
    ASSERT_EQ(recorder->sockets.size(), 1u);
    EXPECT_TRUE(recorder->sockets[0]->peerEndpoint()->isEqual(client->localEndpoint()));
    EXPECT_EQ(loop->sourceCount(), 0);
    EXPECT_FALSE(listener->isAcceptRegistered());
}

TEST(YServerSocket, CompletionThatArmsAgainAcceptsTheNext)
{
    int32_t port = 0;
    auto listener = loopbackListener(&port);
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    recorder->again = true;
    recorder->loop = loop;
    ASSERT_EQ(
        listener->acceptAsync(loop, YMakeSelectorMethod(recorder.get(), &AcceptRecorder::accepted), nullptr),
        0);
    std::vector<YSmartPtr<YSocketPosix>> clients;
    // The loop is not pumped here, so all three connections wait in the backlog. Each accept then
    // rearms for the next, which gives three calls.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(YSocketPosix::streamSocket(kYSocketFamilyIPv4));
        ASSERT_EQ(clients.back()->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    }
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls == 3; }, kBound, loop));
    EXPECT_EQ(recorder->sockets.size(), 3u);
    // The third call armed a fourth accept, which stays waiting until the cancel below.
    EXPECT_EQ(loop->sourceCount(), 1);
    listener->cancelAcceptAsync();
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YServerSocket, ClosingAndReleasingAnArmedListenerLeavesNoSource)
{
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    {
        auto listener = loopbackListener(nullptr);
        ASSERT_EQ(listener->acceptAsync(loop, YMakeSelectorMethod(recorder.get(), &AcceptRecorder::accepted),
                                        nullptr),
                  0);
        EXPECT_EQ(loop->sourceCount(), 1);
        // Closing must remove the source: the loop's registration holds the socket, so giving up
        // the test's reference at the end of the block would not.
        listener->close();
    }
    EXPECT_EQ(loop->sourceCount(), 0);
    pumpPending(loop);
    EXPECT_EQ(recorder->calls, 0);
}

TEST(YServerSocket, AsyncConnectToAListener)
{
    int32_t port = 0;
    auto listener = loopbackListener(&port);
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    YResult result =
        client->connectAsync(loop, loopbackEndpoint(port),
                             YMakeSelectorMethod(recorder.get(), &AcceptRecorder::connected), nullptr);
    ASSERT_TRUE(result == 0 || result == kYResultSocketInProgress) << result;
    // A loopback connect may finish at once or stay in progress. Only the second case registers a
    // source and calls the completion, hence the two expected call counts, 0 and 1.
    if (result == kYResultSocketInProgress) {
        EXPECT_EQ(loop->sourceCount(), 1);
        EXPECT_TRUE(pumpUntil([&] { return recorder->connectCalls > 0; }, kBound, loop));
        EXPECT_EQ(recorder->connectResult, 0);
    }
    pumpPending(loop);
    EXPECT_EQ(recorder->connectCalls, result == 0 ? 0 : 1);
    EXPECT_EQ(loop->sourceCount(), 0);
    YSmartPtr<YSocket> accepted;
    EXPECT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
}

TEST(YServerSocket, AsyncConnectToAClosedPortFailsOnce)
{
    int32_t port = 0;
    {
        // Lives only long enough to pick a port, leaving a number on which nothing listens.
        auto probe = loopbackListener(&port);
    }
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    YResult result =
        client->connectAsync(loop, loopbackEndpoint(port),
                             YMakeSelectorMethod(recorder.get(), &AcceptRecorder::connected), "probe");
    ASSERT_EQ(result, kYResultSocketInProgress);
    EXPECT_TRUE(pumpUntil([&] { return recorder->connectCalls > 0; }, kBound, loop));
    pumpPending(loop);
    EXPECT_EQ(recorder->connectCalls, 1);
    // The refusal comes from the socket's pending system error, which the connect handler asks for
    // before it looks at the event flags.
    EXPECT_EQ(recorder->connectResult, kYResultSocketConnectionRefused);
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YServerSocket, CancelledAsyncConnectNeverReports)
{
    int32_t port = 0;
    {
        auto probe = loopbackListener(&port);
    }
    auto loop = YRunLoop::create();
    auto recorder = YMake<AcceptRecorder>();
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connectAsync(loop, loopbackEndpoint(port),
                                   YMakeSelectorMethod(recorder.get(), &AcceptRecorder::connected), nullptr),
              kYResultSocketInProgress);
    client->cancelConnectAsync();
    EXPECT_EQ(loop->sourceCount(), 0);
    // A refusal arriving now must find neither a source nor a completion.
    pumpPending(loop);
    EXPECT_EQ(recorder->connectCalls, 0);
}

} // namespace
