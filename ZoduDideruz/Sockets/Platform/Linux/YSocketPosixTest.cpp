/*
 * Runs the socket class against real kernel sockets: TCP and UDP on loopback, local domain
 * sockets, and an ICMP echo socket in a namespace of its own. Raw system calls build the far end
 * and read back types, flags and options, so the class is compared with the kernel and not only
 * with itself. Each test makes its own sockets on ports the kernel picks, so tests share no state.
 * Calls are expected in the order try, wait, then read or write, and the result codes tell "not
 * yet" (-101, -102) from an end (-103), a cut wait (-3) and a closed socket (-120).
 */
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <netinet/tcp.h>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace halvane::test::sockets;
using Clock = std::chrono::steady_clock;

// A wait ends as soon as its event comes, so this generous bound slows only a failing run.
constexpr double kWait = 10.0; // bound of every wait that should succeed

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// A raw listening TCP socket on 127.0.0.1 with the given backlog; the port in `port`.
int rawListener(int backlog, int32_t* port)
{
    // Left blocking on purpose of simplicity: an accept on it waits for a connection instead of
    // failing with EAGAIN.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 from the zeroed struct, which makes bind pick a free one; getsockname then
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0)
        return -1;
    // In and out: the room available before the call, the size of the address after it.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

YSmartPtr<YSocketEndpoint> loopback(int32_t port)
{
    return YSocketEndpoint::endpointWithString(S("127.0.0.1"), port);
}

// A connected TCP pair on loopback: ours (client) and the accepted one wrapped as well.
struct Pair {
    YSmartPtr<YSocketPosix> client, server;
};

// One thread is enough: the kernel completes the handshake into the listener's backlog, so the
// connect succeeds before anyone calls accept.
Pair connectedPair()
{
    int32_t port = 0;
    int listener = rawListener(4, &port);
    Pair pair;
    pair.client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    EXPECT_EQ(pair.client->connectWithTimeout(loopback(port), kWait), 0);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // sockaddr_storage has room for an address of any family; the call shrinks length to the part
    // used, and the wrapping constructor gets both along with the descriptor it takes over.
    int accepted = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    pair.server = YMake<YSocketPosix>(accepted, &peer, length);
    // The accepted connection has a descriptor of its own and outlives its listener.
    close(listener);
    return pair;
}

// Measured on the steady clock, so a change of the system time can't upset the time checks.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether thread `tid` of this process sits in poll, as the kernel reports it: the first field
// of its syscall file is the number of the call it is blocked in ("running" while it runs).
bool blockedInPoll(pid_t tid)
{
    // On x86-64 a thread blocked in poll gives a line that starts with 7. The word "running", or a
    // file that can't be opened, makes the extraction of a number fail, which counts as not
    // blocked.
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    if (!(file >> number)) return false;
    return number == SYS_poll || number == SYS_ppoll;
}

// Returns once thread `tid` is blocked in poll, or false after `seconds`.
bool waitUntilBlockedInPoll(const std::atomic<pid_t>& tid, double seconds)
{
    // Sleeps while the id is still 0, so the loop never looks up a thread that has no id yet. The
    // time limit starts after this.
    tid.wait(0); // set before the thread takes the socket's lock: the spin below is short
    auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        if (blockedInPoll(tid.load())) return true;
        std::this_thread::yield();
    }
    return false;
}

// Family 3 ignores the kind, so even 3/7 gives a stream socket, while kind 2 is refused for family
// 2. The pair 1/2 is left out because the system's ping group range decides whether its descriptor
// can be made; the ICMP test covers it.
TEST(YSocketPosix, SocketWithFamilyTable)
{
    const struct {
        YSocketFamily family;
        YSocketKind kind;
        bool made;
        int type;
    } cases[] = {
        {1, 0, true, SOCK_STREAM}, {1, 1, true, SOCK_DGRAM},  {2, 0, true, SOCK_STREAM},
        {2, 1, true, SOCK_DGRAM},  {2, 2, false, 0},          {3, 0, true, SOCK_STREAM},
        {3, 1, true, SOCK_STREAM}, {3, 7, true, SOCK_STREAM}, {0, 0, false, 0},
        {4, 0, false, 0},          {1, 3, false, 0},
    };
    for (const auto& c : cases) {
        YSmartPtr<YSocketPosix> socket = YSocketPosix::socketWithFamily(c.family, c.kind);
        ASSERT_EQ(socket != nullptr, c.made) << c.family << "/" << c.kind;
        // A null here is an expected refusal, since the assertion above has already compared it
        // with the table.
        if (!socket) continue;
        int type = 0;
        socklen_t length = sizeof type;
        getsockopt(socket->descriptor(), SOL_SOCKET, SO_TYPE, &type, &length);
        EXPECT_EQ(type, c.type);
        // Two separate sets of flags: O_NONBLOCK belongs to the open file and is read with
        // F_GETFL, close-on-exec belongs to the descriptor and is read with F_GETFD.
        EXPECT_TRUE(fcntl(socket->descriptor(), F_GETFL) & O_NONBLOCK);
        EXPECT_TRUE(fcntl(socket->descriptor(), F_GETFD) & FD_CLOEXEC);
    }
}

TEST(YSocketPosix, ConnectResults)
{
    int32_t port = 0;
    int listener = rawListener(4, &port);
    EXPECT_EQ(YSocketPosix::streamSocket(1)->connectWithTimeout(loopback(port), kWait), 0);
    // With the port closed, loopback answers the next SYN with a reset, so that connect is refused
    // long before its time limit.
    close(listener); // nothing listens there any more
    EXPECT_EQ(YSocketPosix::streamSocket(1)->connectWithTimeout(loopback(port), kWait), -104);
}

// A listener with backlog 0 that never accepts and already holds one connection: the kernel
// drops every further SYN, so the endpoint never answers.
TEST(YSocketPosix, EndpointThatNeverAnswers)
{
    int32_t port = 0;
    // Linux treats the accept queue as full once its length exceeds the backlog: with 0, one
    // connection still fits, and then 1 > 0 shuts out the rest.
    int listener = rawListener(0, &port);
    auto held = YSocketPosix::streamSocket(1);
    ASSERT_EQ(held->connectWithTimeout(loopback(port), kWait), 0);

    auto waiting = YSocketPosix::streamSocket(1);
    ASSERT_EQ(waiting->connect(loopback(port)), -101);
    auto start = Clock::now();
    // Running out of time leaves the attempt in progress, hence the same -101 that connect gave.
    // connectWithTimeout below reports its own expiry as -2 instead.
    EXPECT_EQ(waiting->waitForConnect(0.5), -101);
    // A little under 0.5 s, to allow for timer rounding.
    EXPECT_GE(secondsSince(start), 0.45);
    EXPECT_EQ(YSocketPosix::streamSocket(1)->connectWithTimeout(loopback(port), 0.3), -2);
    close(listener);
}

TEST(YSocketPosix, ReadsWhenEmptyAndAfterThePeerClosed)
{
    Pair pair = connectedPair();
    char buffer[16];
    // Starts at a value no read here gives, so the 0 below shows that a read with nothing to
    // deliver still writes the count.
    uint64_t count = 99;
    EXPECT_EQ(pair.client->receiveFrom(buffer, sizeof buffer, &count, nullptr), -102);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(pair.client->pollReadWithTimeout(0.05), -102);
    ASSERT_EQ(pair.server->sendTo("hello", 5, &count, nullptr), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(pair.client->pollReadWithTimeout(kWait), 0);
    EXPECT_EQ(pair.client->bytesAvailable(), 5);
    ASSERT_EQ(pair.client->receiveFrom(buffer, sizeof buffer, &count, nullptr), 0);
    EXPECT_EQ(std::string(buffer, count), "hello");
    pair.server->close();
    // The peer's end makes a stream readable: the poll answers 0, and only the read that follows
    // tells the end, with -103.
    EXPECT_EQ(pair.client->pollReadWithTimeout(kWait), 0);
    EXPECT_EQ(pair.client->receiveFrom(buffer, sizeof buffer, &count, nullptr), -103);
    EXPECT_EQ(count, 0u);
    // Only delivered bytes count: the reads that gave -102 and -103 add nothing to the 5.
    EXPECT_EQ(pair.client->totalBytesRead(), 5u);
    EXPECT_EQ(pair.server->totalBytesWritten(), 5u);
    // The text stops before the port, which differs from run to run.
    EXPECT_NE(std::string(pair.client->description()->UTF8String()).find("[tr 5 tw 0][peer 127.0.0.1:"),
              std::string::npos);
}

TEST(YSocketPosix, CloseFromAnotherThreadEndsAWait)
{
    Pair pair = connectedPair();
    std::atomic<pid_t> waiter{0};
    // The future is declared last and its destructor joins the thread, so pair and waiter outlive
    // the lambda that refers to them. If an assertion fails before the close, leaving the test
    // therefore lasts until the 60 s wait ends.
    auto waiting = std::async(std::launch::async, [&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        waiter.notify_one();
        return pair.client->pollReadWithTimeout(60.0);
    });
    // The close must land inside the wait: one made before it answers -120 instead (checked below).
    ASSERT_TRUE(waitUntilBlockedInPoll(waiter, kWait));
    pair.client->close();
    // Well inside the wait's own 60 s: the close ended it.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // -3 is for a wait that the close cut short; calls begun after the close get -120.
    EXPECT_EQ(waiting.get(), -3);
    EXPECT_EQ(pair.client->pollReadWithTimeout(60.0), -120);
    EXPECT_EQ(pair.client->pollWriteWithTimeout(60.0), -120);
    pair.client->close(); // harmless
    char byte;
    uint64_t count;
    EXPECT_EQ(pair.client->receiveFrom(&byte, 1, &count, nullptr), -120);
    EXPECT_EQ(pair.client->sendTo("x", 1, &count, nullptr), -120);
    EXPECT_EQ(pair.client->descriptor(), -1);
    EXPECT_LT(pair.client->setNoDelay(), 0);
    EXPECT_EQ(pair.client->localEndpoint(), nullptr);
}

TEST(YSocketPosix, DatagramsRefillTheEndpointAndEmptyOnesAreData)
{
    // Port 0 lets both sockets bind with the same endpoint: each gets a free port of its own,
    // which localEndpoint then reports.
    auto any = YSocketEndpoint::endpointWithString(S("127.0.0.1"), 0);
    auto receiver = YSocketPosix::datagramSocketBoundTo(any);
    auto sender = YSocketPosix::datagramSocketBoundTo(any);
    ASSERT_TRUE(receiver && sender);
    YSmartPtr<YSocketEndpoint> target = receiver->localEndpoint();
    uint64_t count = 0;
    ASSERT_EQ(sender->sendTo("abc", 3, &count, target), 0);
    ASSERT_EQ(sender->sendTo("", 0, &count, target), 0);
    // An address no sender here has, so a stale endpoint can't pass for a refilled one.
    YSmartPtr<YSocketEndpoint> from = YSocketEndpoint::endpointWithString(S("10.9.9.9"), 1);
    // Kept to compare object identity: receiveFrom must write into the endpoint it is given and
    // not replace it.
    YSocketEndpoint* slot = from.get();
    char buffer[16];
    ASSERT_EQ(receiver->pollReadWithTimeout(kWait), 0);
    ASSERT_EQ(receiver->receiveFrom(buffer, sizeof buffer, &count, &from), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(from.get(), slot); // refilled in place
    EXPECT_TRUE(from->isEqual(sender->localEndpoint()));
    ASSERT_EQ(receiver->pollReadWithTimeout(kWait), 0);
    EXPECT_EQ(receiver->receiveFrom(buffer, sizeof buffer, &count, &from), 0); // not the end
    EXPECT_EQ(count, 0u);
    // Starts null, the other case: receiveFrom has to make the endpoint itself.
    YSmartPtr<YSocketEndpoint> fresh;
    ASSERT_EQ(sender->sendTo("z", 1, &count, target), 0);
    ASSERT_EQ(receiver->pollReadWithTimeout(kWait), 0);
    ASSERT_EQ(receiver->receiveFrom(buffer, sizeof buffer, &count, &fresh), 0);
    EXPECT_TRUE(fresh && fresh->isEqual(sender->localEndpoint()));
    // The receiver still holds this port, so the second bind fails and the factory gives null.
    EXPECT_EQ(YSocketPosix::datagramSocketBoundTo(
                  YSocketEndpoint::endpointWithString(S("127.0.0.1"), target->port())),
              nullptr); // address in use
}

// Python's socket module as the peer of a datagram exchange: it echoes what it gets, empty
// datagrams included.
TEST(YSocketPosix, DatagramsWithPythonPeer)
{
    HALVANE_REQUIRE_TOOL("python3");
    auto socket = YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithString(S("127.0.0.1"), 0));
    int32_t port = static_cast<int32_t>(socket->localEndpoint()->port());
    // Runs on another thread because the script waits for an answer that this thread has yet to
    // send.
    auto peer = std::async(std::launch::async, [port] {
        return runPython(
            "import socket\ns=socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\ns.settimeout(10)\n"
            "s.sendto(b'', ('127.0.0.1', " +
            std::to_string(port) +
            "))\n"
            "s.sendto(b'ping', ('127.0.0.1', " +
            std::to_string(port) +
            "))\n"
            "d, a = s.recvfrom(100)\nprint(d.decode())");
    });
    char buffer[64];
    uint64_t count = 9;
    YSmartPtr<YSocketEndpoint> from;
    ASSERT_EQ(socket->pollReadWithTimeout(kWait), 0);
    EXPECT_EQ(socket->receiveFrom(buffer, sizeof buffer, &count, &from), 0);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(socket->pollReadWithTimeout(kWait), 0);
    ASSERT_EQ(socket->receiveFrom(buffer, sizeof buffer, &count, &from), 0);
    EXPECT_EQ(std::string(buffer, count), "ping");
    // The script never binds; its first send gives it a port, which the receive above stored in
    // from.
    ASSERT_EQ(socket->sendTo("pong", 4, &count, from), 0);
    // Longer than the script's own 10 s time-out, so a lost answer ends the script first and shows
    // up as wrong output.
    ASSERT_EQ(peer.wait_for(std::chrono::seconds(40)), std::future_status::ready);
    EXPECT_EQ(peer.get(), "pong\n");
}

TEST(YSocketPosix, LocalDomainSocketsConnectAndLongPathsFail)
{
    char folder[] = "/tmp/halvane-sock-XXXXXX";
    // mkdtemp writes the real name over the X's, so folder has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/s";
    auto endpoint = YSocketEndpoint::endpointWithUnixPath(S(path.c_str()));
    auto server = YSocketPosix::unixSocket();
    ASSERT_EQ(server->bind(endpoint), 0);
    ASSERT_EQ(listen(server->descriptor(), 4), 0);
    auto client = YSocketPosix::unixSocket();
    EXPECT_EQ(client->connectWithTimeout(endpoint, kWait), 0);
    EXPECT_EQ(server->localEndpoint()->port(), -1);
    EXPECT_TRUE(server->localEndpoint()->isEqual(endpoint));
    // The server's descriptor is non-blocking, yet this needs no wait: the finished connect has
    // already queued the connection.
    int accepted = accept(server->descriptor(), nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    close(accepted);

    // A Linux socket address holds a path of at most 108 bytes. This one has 24 + 1 + 200 = 225,
    // so both bind and connect must fail.
    std::string longPath = std::string(folder) + "/" + std::string(200, 'x');
    auto tooLong = YSocketEndpoint::endpointWithUnixPath(S(longPath.c_str()));
    EXPECT_EQ(YSocketPosix::unixSocket()->bind(tooLong), -1);
    EXPECT_EQ(YSocketPosix::unixSocket()->connect(tooLong), -1);
    // Binding made a file that closing the socket doesn't remove, and rmdir needs the folder
    // empty.
    unlink(path.c_str());
    rmdir(folder);
}

// Covers both ways a socket lets go of its descriptor: an explicit close in the first block, the
// destructor alone in the second.
TEST(YSocketPosix, DetachedDescriptorOutlivesTheSocket)
{
    int descriptor;
    {
        auto socket = YSocketPosix::streamSocket(1);
        // Saved now, because descriptor() answers -1 after the close.
        descriptor = socket->descriptor();
        EXPECT_EQ(socket->detachDescriptor(), 0);
        socket->close();
        EXPECT_EQ(socket->descriptor(), -1);
    }
    // F_GETFD fails with EBADF on a closed number, so any other answer proves that the descriptor
    // is still open. The test then has to close it itself.
    EXPECT_NE(fcntl(descriptor, F_GETFD), -1);
    close(descriptor);
    int other;
    {
        auto socket = YSocketPosix::streamSocket(1);
        other = socket->descriptor();
        socket->detachDescriptor();
    }
    EXPECT_NE(fcntl(other, F_GETFD), -1);
    close(other);
}

// The option as the kernel holds it, read past the class.
int platformIntOption(YSocketPosix* socket, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof value;
    getsockopt(socket->descriptor(), level, name, &value, &length);
    return value;
}

// A session's socket: keep-alive after five seconds of quiet, every five seconds, three probes, and
// fifteen seconds for unacknowledged bytes, as the kernel holds them.
TEST(YSocketPosix, TheDeadPeerWatchSetsKeepAliveAndTheUserTimeout)
{
    Pair pair = connectedPair();
    YSocketPosix* s = pair.client;
    auto intOption = [s](int level, int name) { return platformIntOption(s, level, name); };
    // 0 is the kernel's default, which shows that the value read later comes from
    // watchForDeadPeer.
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_USER_TIMEOUT), 0);
    ASSERT_EQ(s->watchForDeadPeer(kYSocketDeadPeerSeconds), 0);
    EXPECT_EQ(intOption(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_KEEPIDLE), 5);
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_KEEPINTVL), 5);
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_KEEPCNT), 3);
    // The keep-alive times are in seconds but this option is in milliseconds: 15 s reads as 15000.
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_USER_TIMEOUT), 15000);
    EXPECT_EQ(s->userTimeoutMilliseconds(), 15000);
}

TEST(YSocketPosix, OptionsReadBackFromThePlatform)
{
    Pair pair = connectedPair();
    YSocketPosix* s = pair.client;
    auto intOption = [s](int level, int name) { return platformIntOption(s, level, name); };
    EXPECT_EQ(s->setKeepAlive(1), 0);
    EXPECT_TRUE(s->keepAlive());
    // 77, 9 and 4 differ from the usual Linux defaults of 7200, 75 and 9, so a setter that did
    // nothing would be noticed.
    EXPECT_EQ(s->setKeepAliveIdle(77), 0);
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_KEEPIDLE), 77);
    EXPECT_EQ(s->keepAliveIdle(), 77);
    EXPECT_EQ(s->setKeepAliveInterval(9), 0);
    EXPECT_EQ(intOption(IPPROTO_TCP, TCP_KEEPINTVL), 9);
    EXPECT_EQ(s->setKeepAliveCount(4), 0);
    EXPECT_EQ(s->keepAliveCount(), 4);
    bool noDelay = false;
    EXPECT_EQ(s->setNoDelay(), 0);
    EXPECT_EQ(s->noDelay(&noDelay), 0);
    EXPECT_TRUE(noDelay);
    EXPECT_EQ(s->setTTL(33), 0);
    int32_t ttl = 0;
    EXPECT_EQ(s->ttl(&ttl), 0);
    EXPECT_EQ(ttl, 33);
    EXPECT_EQ(s->setReceiveTimeout(1.25), 0);
    timeval timeout{};
    socklen_t length = sizeof timeout;
    getsockopt(s->descriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &length);
    // 1.25 s splits into 1 s and 250000 µs. The kernel keeps the time in clock ticks, so the
    // fraction may come back slightly rounded.
    EXPECT_EQ(timeout.tv_sec, 1);
    EXPECT_NEAR(timeout.tv_usec, 250000, 5000);
    // Linux stores twice the request: that counts as stored.
    EXPECT_EQ(s->setReceiveBufferSize(32768), 0);
    // Both sides give the doubled figure, 65536 for the 32768 asked: the getter doesn't halve it.
    EXPECT_EQ(s->receiveBufferSize(), intOption(SOL_SOCKET, SO_RCVBUF));
    EXPECT_EQ(s->setSendBufferSize(32768), 0);
    // A request above the system's limit is cut: a different read-back fails.
    EXPECT_EQ(s->setReceiveBufferSize(1 << 30), -1);
    EXPECT_EQ(s->bytesAvailable(), 0);
    EXPECT_EQ(s->bytesUnsent(), 0);
    EXPECT_EQ(s->setBlocking(true), 0);
    EXPECT_FALSE(fcntl(s->descriptor(), F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(s->setBlocking(false), 0);
    EXPECT_EQ(s->reservedOperation(), -7);
    // Each flag starts as the opposite of what is expected, so the wait must write both.
    bool readable = true, writable = false;
    EXPECT_EQ(s->waitReadableOrWritable(&readable, &writable, kWait), 0);
    EXPECT_FALSE(readable);
    EXPECT_TRUE(writable);
}

// The unprivileged ICMP echo socket inside a namespace of the test's own, where the ping group
// range admits everyone.
TEST(YSocketPosix, ICMPEchoInOwnNamespace)
{
    // Outside the namespace this only starts the same test again inside one and returns; the
    // second run gets past this block. Loopback has to be brought up there because a new network
    // namespace starts with it down.
    if (!insideNamespace()) {
        HALVANE_REQUIRE_TOOL("unshare");
        HALVANE_REQUIRE_TOOL("ip");
        runCurrentTestInNamespace("ip link set lo up && echo \"0 0\" > /proc/sys/net/ipv4/ping_group_range");
        return;
    }
    auto socket = YSocketPosix::socketWithFamily(kYSocketFamilyIPv4, kYSocketKindICMP);
    ASSERT_NE(socket, nullptr);
    ASSERT_NE(socket->descriptor(), -1);
    // Checksum and identifier stay 0: for this kind of socket the kernel fills in both.
    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    uint64_t count = 0;
    // ICMP has no ports, so the endpoint's 0 is just a filler.
    ASSERT_EQ(socket->sendTo(&request, sizeof request, &count, loopback(0)), 0);
    ASSERT_EQ(socket->pollReadWithTimeout(kWait), 0);
    icmphdr reply{};
    YSmartPtr<YSocketEndpoint> from;
    // An ICMP datagram socket delivers the message without its IP header, so the reply can be read
    // straight into an icmphdr.
    ASSERT_EQ(socket->receiveFrom(&reply, sizeof reply, &count, &from), 0);
    EXPECT_EQ(reply.type, ICMP_ECHOREPLY);
    EXPECT_TRUE(from->address()->isLoopback());
}

} // namespace
