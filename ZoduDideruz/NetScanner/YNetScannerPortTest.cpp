// The port scanner against listeners on loopback: which records it connects to, what it
// reports, and how a run ends, by itself or by a stop from another thread.

#include "ZoduDideruz/NetScanner/YNetScannerPort.h"
#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netscanner_test;
using halvane::test::FakeClock;
using halvane::test::TestDaemon;

namespace {

// A socket bound to a free port of 127.0.0.1. Listening, it never accepts by itself, so that the
// connections made to it can be counted afterwards from its queue; not listening, it keeps the
// port taken while every connection to it is refused.
class Listener {
public:
    explicit Listener(bool listening = true)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (listening) listen(fd_, 64);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }
    // The connections queued since the last count.
    int takeConnections()
    {
        int count = 0;
        for (int accepted; (accepted = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count)
            close(accepted);
        return count;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Whether a thread of this process carries the (cut) name.
bool threadNamed(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    bool found = false;
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm("/proc/self/task/" + std::string(entry->d_name) + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name.substr(0, 15)) found = true;
    }
    if (tasks) closedir(tasks);
    return found;
}

struct PortRun {
    YSmartPtr<YNetScannerPort> scanner;
    YSmartPtr<Reports> reports = YMake<Reports>();

    explicit PortRun(bool onlyAliveHosts, std::initializer_list<YObject*> servers)
        : scanner(YMake<YNetScannerPort>(onlyAliveHosts))
    {
        reports->bind(scanner);
        scanner->setServers(YArray::arrayWithObjects(servers));
    }
    // A failed case leaves no worker behind.
    ~PortRun() { scanner->stop(); }
};

TEST(YNetScannerPort, ReportsEveryValidServiceAndEndsRefusedOnesQuietly)
{
    Listener first, second, refusing(false);
    const int refused = refusing.port();
    YSmartPtr<YNetScannerServer> both =
        record("127.0.0.1", {{YNetScannerService::kPlainPort, first.port()},
                             {YNetScannerService::kPlainPort, second.port()}});
    YSmartPtr<YNetScannerServer> closed = record("127.0.0.1", {{YNetScannerService::kPlainPort, refused}});
    YSmartPtr<YNetScannerServer> unresolved =
        record("nas.invalid", {{YNetScannerService::kPlainPort, first.port()}});
    unresolved->setResolving(false);
    PortRun run(false, {both, closed, unresolved});
    run.scanner->start();
    ASSERT_TRUE(run.reports->waitForFinished());
    const std::vector<YSmartPtr<YNetScannerServer>> found = run.reports->servers();
    ASSERT_EQ(found.size(), 2u) << "once for each valid service";
    EXPECT_EQ(found[0], both);
    EXPECT_EQ(found[1], both);
    for (uint64_t i = 0; i < 2; ++i) {
        auto* service = static_cast<YNetScannerService*>(both->services()->objectAtIndex(i));
        EXPECT_TRUE(service->isValid());
        EXPECT_EQ(service->state(), YNetScannerService::kClosed);
    }
    auto* refusedService = static_cast<YNetScannerService*>(closed->services()->objectAtIndex(0));
    EXPECT_FALSE(refusedService->isValid());
    EXPECT_EQ(refusedService->state(), YNetScannerService::kClosed);
    EXPECT_EQ(first.takeConnections(), 1) << "the record without an address is not connected to";
    EXPECT_EQ(second.takeConnections(), 1);
    EXPECT_FALSE(run.scanner->isRunning());
}

TEST(YNetScannerPort, OnlyAliveHostsWaitsForDiscoveryAndSkipsTheSilentOnes)
{
    Listener alive, named, silent;
    YSmartPtr<YNetScannerServer> aliveRecord =
        record("127.0.0.1", {{YNetScannerService::kPlainPort, alive.port()}});
    aliveRecord->setAlive(true);
    YSmartPtr<YNetScannerServer> namedRecord =
        record("127.0.0.1", {{YNetScannerService::kPlainPort, named.port()}});
    namedRecord->setNamed(true);
    YSmartPtr<YNetScannerServer> silentRecord =
        record("127.0.0.1", {{YNetScannerService::kPlainPort, silent.port()}});
    PortRun run(true, {aliveRecord, namedRecord, silentRecord});
    run.scanner->start();
    ASSERT_TRUE(waitUntil([&] { return run.reports->count.load() == 2; }));
    // Nothing is left to probe, but discovery is not finished: the run must not end (a wrong
    // end would come within a pass or two, 10 ms apart).
    EXPECT_FALSE(waitUntil([&] { return !run.scanner->isRunning(); }, 0.3)) << "ended before discovery did";
    EXPECT_EQ(run.reports->finishedCount.load(), 0);
    run.scanner->setHostDiscoveryFinished();
    ASSERT_TRUE(run.reports->waitForFinished());
    EXPECT_EQ(run.reports->count.load(), 2);
    EXPECT_EQ(alive.takeConnections(), 1);
    EXPECT_EQ(named.takeConnections(), 1);
    EXPECT_EQ(silent.takeConnections(), 0);
    EXPECT_EQ(static_cast<YNetScannerService*>(silentRecord->services()->objectAtIndex(0))->state(),
              YNetScannerService::kNotConnected);
}

TEST(YNetScannerPort, StopFromAnotherThreadReturnsOnceTheWorkerEnded)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    // The workers of earlier runs have gone, so a worker seen below is this run's.
    ASSERT_TRUE(waitUntil([] { return !threadNamed("YNetScannerPort"); }));
    TestDaemon peer("port-silent");
    ASSERT_EQ(startPeer(peer, "banner_peer.py"), "");
    FakeClock clock;
    YSmartPtr<YNetScannerServer> server = record("127.0.0.1", {{YNetScannerService::kRFB, peer.port()}});
    PortRun run(false, {server});
    run.scanner->start();
    auto* service = static_cast<YNetScannerService*>(server->services()->objectAtIndex(0));
    ASSERT_TRUE(waitUntil([&] { return peer.output().find("accepted") != std::string::npos; }));
    ASSERT_TRUE(waitForClockReads(clock));
    ASSERT_TRUE(threadNamed("YNetScannerPort"));
    std::thread stopper([&] { run.scanner->stop(); });
    stopper.join();
    EXPECT_FALSE(run.scanner->isRunning()) << "stop returned after the worker had ended";
    // The system thread is gone too (its entry may linger a moment after the join).
    EXPECT_TRUE(waitUntil([] { return !threadNamed("YNetScannerPort"); }));
    EXPECT_EQ(run.reports->finishedCount.load(), 0) << "a stopped run reports no end";
    EXPECT_EQ(service->state(), YNetScannerService::kReading) << "the marks stay for the next run";
    run.scanner->stop();

    // A new run continues from them: the probe's silence ends it.
    run.scanner->start();
    clock.advanceSeconds(5.001);
    ASSERT_TRUE(run.reports->waitForFinished());
    EXPECT_EQ(service->state(), YNetScannerService::kClosed);
    EXPECT_EQ(run.reports->count.load(), 0);
}

} // namespace
