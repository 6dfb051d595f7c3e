#include "ZoduDideruz/SSH/YSSHSocketTunnel.h"

#include "ZoduDideruz/SSH/Platform/Linux/YSSHLocalPeer.h"
#include "ZoduDideruz/SSH/SSHTestSession.h"

#include "RizuDuvadudova/YLog.h"

#include "Tests/Support/LogCapture.h"

#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace halvane::test::ssh;

namespace {

// Collects the failure codes the tunnel reports, on its thread.
class Observer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }
    void onFailure(YResult result)
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(result);
        changed.notify_all();
    }
    bool waitForCount(size_t count, double seconds = 20)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return codes.size() >= count; });
    }
    std::vector<YResult> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<YResult> codes;
};
const YClassName Observer::kClassName = "Observer";

// A blocking loopback client of this process with a receive time-out.
int connectClient(int port)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{20, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool sendAll(int descriptor, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string receiveExactly(int descriptor, size_t count)
{
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        ssize_t n = recv(descriptor, bytes.data() + got, count - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool waitForLog(const halvane::test::LogCapture& log, const std::string& text, double seconds = 20)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (log.contains("YSSHSocketTunnel", kYLogLevelDebug, text)) return true;
        // Polls the captured records; the tunnel offers no event of its own for this.
        std::this_thread::yield();
    }
    return false;
}

class YSSHSocketTunnelTest : public SSHServerSuite {
protected:
    YSmartPtr<YSSHSocketTunnel> makeTunnel(int destinationPort, int* localPort)
    {
        session_ = loggedInSession(server());
        if (!session_) return nullptr;
        *localPort = freeLoopbackPort();
        auto destination = YHostEndpoint::endpointWithHost(text("127.0.0.1").get(), destinationPort);
        auto local = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), *localPort);
        auto tunnel = YSSHSocketTunnel::tunnelWithSession(session_.get(), destination.get(), local.get());
        if (tunnel)
            tunnel->addFailureObserver(YMakeSelectorMethod(observer_.get(), &Observer::onFailure).get());
        return tunnel;
    }
    void TearDown() override
    {
        for (auto& tunnel : tunnels_) {
            tunnel->stop();
            if (auto thread = tunnel->thread()) thread->join();
        }
    }
    YSmartPtr<YSSHSocketTunnel> started(int destinationPort, int* localPort)
    {
        auto tunnel = makeTunnel(destinationPort, localPort);
        if (tunnel) {
            tunnel->start();
            tunnels_.push_back(tunnel);
        }
        return tunnel;
    }
    YSmartPtr<YSSHSession> session_;
    YSmartPtr<Observer> observer_ = YMake<Observer>();
    std::vector<YSmartPtr<YSSHSocketTunnel>> tunnels_;
};

TEST_F(YSSHSocketTunnelTest, ListensWithBacklogTwoAndRefusesAPortInUse)
{
    int port = 0;
    auto tunnel = makeTunnel(22, &port);
    ASSERT_TRUE(tunnel);
    std::string listing = shell("ss -Hltn 'sport = :" + std::to_string(port) + "'");
    std::istringstream fields(listing);
    std::string state, queued, backlog;
    fields >> state >> queued >> backlog;
    EXPECT_EQ(backlog, "2") << listing;
    auto destination = YHostEndpoint::endpointWithHost(text("127.0.0.1").get(), 22);
    auto local = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), port);
    EXPECT_FALSE(YSSHSocketTunnel::tunnelWithSession(session_.get(), destination.get(), local.get()));
}

TEST_F(YSSHSocketTunnelTest, ServesOneConnectionAtATimeAndTheNextAfterIt)
{
    EchoServer echo;
    int port = 0;
    ASSERT_TRUE(started(echo.port(), &port));
    int first = connectClient(port);
    ASSERT_GE(first, 0);
    // Enough bytes that both directions fill their buffers and the channel's writes would block.
    std::string big(4 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) ^ (i >> 13));
    std::thread writer([&] { sendAll(first, big); });
    std::string echoed = receiveExactly(first, big.size());
    writer.join();
    EXPECT_TRUE(echoed == big) << echoed.size();

    int second = connectClient(port);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(sendAll(second, "second"));
    EXPECT_EQ(echo.connections(), 1);
    close(first);
    EXPECT_EQ(receiveExactly(second, 6), "second");
    EXPECT_EQ(echo.connections(), 2);
    ASSERT_TRUE(observer_->waitForCount(1));
    EXPECT_EQ(observer_->snapshot()[0], kYResultEOF);
    close(second);
}

TEST_F(YSSHSocketTunnelTest, AClientThatClosesAtOnceEndsWithEOFAndTheNextIsServed)
{
    halvane::test::LogCapture log;
    EchoServer echo;
    int port = 0;
    ASSERT_TRUE(started(echo.port(), &port));
    int quick = connectClient(port);
    ASSERT_GE(quick, 0);
    // The client must still be open when the tunnel checks that it belongs to this process.
    ASSERT_TRUE(waitForLog(log, "accepted connection on"));
    close(quick);
    ASSERT_TRUE(observer_->waitForCount(1));
    EXPECT_EQ(observer_->snapshot()[0], kYResultEOF);
    int next = connectClient(port);
    ASSERT_TRUE(sendAll(next, "again"));
    EXPECT_EQ(receiveExactly(next, 5), "again");
    close(next);
}

TEST_F(YSSHSocketTunnelTest, TheRemoteEndReachesTheLocalClient)
{
    EchoServer greeter(true);
    int port = 0;
    ASSERT_TRUE(started(greeter.port(), &port));
    int client = connectClient(port);
    ASSERT_GE(client, 0);
    EXPECT_EQ(receiveExactly(client, 4), "bye\n");
    char byte;
    EXPECT_EQ(recv(client, &byte, 1, 0), 0); // the end, not a time-out
    ASSERT_TRUE(observer_->waitForCount(1));
    EXPECT_EQ(observer_->snapshot()[0], kYResultEOF);
    close(client);
}

TEST_F(YSSHSocketTunnelTest, BytesSentJustBeforeTheLocalEndStillReachTheDestination)
{
    EchoServer echo;
    int port = 0;
    ASSERT_TRUE(started(echo.port(), &port));
    int client = connectClient(port);
    ASSERT_GE(client, 0);
    std::string bytes(100000, 'z');
    ASSERT_TRUE(sendAll(client, bytes));
    shutdown(client, SHUT_WR);
    EXPECT_TRUE(echo.waitForReceived(bytes.size(), 20));
    ASSERT_TRUE(observer_->waitForCount(1));
    EXPECT_EQ(observer_->snapshot()[0], kYResultEOF);
    close(client);
}

TEST_F(YSSHSocketTunnelTest, AnotherProcessIsClosedAtOnceAndTheTunnelGoesOn)
{
    halvane::test::LogCapture log;
    EchoServer echo;
    int port = 0;
    ASSERT_TRUE(started(echo.port(), &port));
    std::string answer = shell(
        "timeout 30 python3 -c 'import socket,sys; s=socket.create_connection((\"127.0.0.1\"," +
        std::to_string(port) +
        ")); s.settimeout(20); s.sendall(b\"x\"); print(\"closed\" if s.recv(10) == b\"\" else \"open\")'"
        " 2>&1");
    EXPECT_EQ(answer, "closed\n");
    EXPECT_EQ(echo.connections(), 0);
    EXPECT_TRUE(log.contains("YSSHSocketTunnel", kYLogLevelDebug, "refused connection from another process"));
    int client = connectClient(port);
    ASSERT_TRUE(sendAll(client, "mine"));
    EXPECT_EQ(receiveExactly(client, 4), "mine");
    close(client);
    EXPECT_TRUE(observer_->waitForCount(1));
    EXPECT_EQ(observer_->snapshot().front(), kYResultEOF);
}

TEST_F(YSSHSocketTunnelTest, StopWhileTheChannelOpensEndsTheThreadWithoutNotifying)
{
    halvane::test::LogCapture log;
    // A destination whose accept queue is full: the SSH host's connect to it stays pending.
    int full = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(full, 0);
    getsockname(full, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    int port = 0;
    auto tunnel = started(ntohs(address.sin_port), &port);
    ASSERT_TRUE(tunnel);
    int client = connectClient(port);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(waitForLog(log, "accepted connection on"));
    tunnel->stop();
    tunnel->thread()->join();
    EXPECT_TRUE(tunnel->thread()->isFinished());
    EXPECT_TRUE(observer_->snapshot().empty());
    EXPECT_FALSE(log.contains("YSSHSocketTunnel", kYLogLevelDebug, "direct tcp ip fail"));
    close(client);
    for (int filler : fillers)
        close(filler);
    close(full);
}

TEST(YSSHLocalPeer, FindsTheRowOfBothEnds)
{
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1111 1\n"
        "   1: 0100007F:D431 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        0 2222 1\n"
        "   2: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 3333 1\n"
        "   3: short row\n";
    EXPECT_EQ(YSSHLocalPeerInodeInTable(table, "0100007f:d431", "0100007F:1F90"), 2222u);
    EXPECT_EQ(YSSHLocalPeerInodeInTable(table, "0100007F:1F90", "0100007F:D431"), 3333u);
    EXPECT_EQ(YSSHLocalPeerInodeInTable(table, "0100007F:0001", "0100007F:1F90"), 0u);
    EXPECT_EQ(YSSHLocalPeerInodeInTable("", "a", "b"), 0u);
}

} // namespace
