#pragma once
// Helpers of the discovery tests: the Python peers beside the tests, probes driven by hand on
// a connection to a peer, records to scan, and waits on a worker that polls the test clock.

#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace netscanner_test {

inline YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

inline YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

inline std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<none>";
}

// Starts one of the Python peers of Tests/NetScanner; empty when it listens, else why not.
inline std::string startPeer(halvane::test::TestDaemon& daemon, const std::string& script,
                             std::vector<std::string> arguments = {})
{
    const std::string path =
        (halvane::test::sourceFolder(__FILE__) / "../../Tests/NetScanner" / script).string();
    // The system's interpreter, which has the Debian modules (and starts at once).
    arguments.insert(arguments.begin(), {"/usr/bin/python3", path});
    return daemon.start(arguments, 0);
}

// The standard output of a shell command run from the calling thread (so in its network namespace).
inline std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        pclose(pipe);
    }
    return output;
}

// The packets that a counter of the nftables table "hv" has counted, in the calling thread's
// network namespace or in the peer's; -1 when there is no such counter.
inline int nftCounted(const std::string& counter)
{
    std::smatch match;
    const std::string listing = commandOutput("nft list counter ip hv " + counter);
    return std::regex_search(listing, match, std::regex("packets ([0-9]+)")) ? std::stoi(match[1]) : -1;
}

inline int nftCounted(halvane::test::PeerNamespace& peer, const std::string& counter)
{
    int count = -1;
    peer.run([&] { count = nftCounted(counter); });
    return count;
}

// Polls the condition until it holds or the real-time bound passes, yielding in between.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Waits until the library has read the test clock `count` more times: a worker that reads it on
// every pass has then made a pass after whatever the test did before.
inline bool waitForClockReads(const halvane::test::FakeClock& clock, uint64_t count = 3)
{
    const uint64_t target = clock.reads() + count;
    return waitUntil([&] { return clock.reads() >= target; });
}

// A service of the kind connected to 127.0.0.1:port and ready for its probe (state connected).
inline YSmartPtr<YNetScannerService> connectedService(int32_t kind, int port, const char* host = "127.0.0.1")
{
    YSmartPtr<YNetScannerService> service = YNetScannerService::create(kind, port, false);
    YSmartPtr<YSocketPosix> socket = YSocketPosix::socketWithFamily(kYSocketFamilyIPv4, kYSocketKindStream);
    if (socket->connectWithTimeout(YSocketEndpoint::endpointWithString(str(host), port), 5.0) != kYResultOK)
        return nullptr;
    service->setConnection(socket);
    service->setState(YNetScannerService::kConnected);
    service->setLastActivity(YNetScannerNow());
    return service;
}

// Polls the probe as its scanner would until it has finished or `until` holds; between polls
// that made no progress it waits (bounded) for the connection to become readable.
inline bool drive(YNetScannerService* service, const std::function<bool()>& until = nullptr,
                  double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (service->state() != YNetScannerService::kFinished && !(until && until())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!service->poll(5.0) && service->connection()) service->connection()->pollReadWithTimeout(0.05);
    }
    return true;
}

// A record of the address text with one service of each (kind, port).
inline YSmartPtr<YNetScannerServer> record(const std::string& address,
                                           std::initializer_list<std::pair<int32_t, int>> services)
{
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str(address));
    for (const auto& [kind, port] : services)
        server->addService(YNetScannerService::create(kind, port, false));
    return server;
}

// What a host scanner reported, taken on its worker (a direct binding).
class Reports : public YObject {
public:
    void found(YNetScannerIPRange*, YNetScannerServer* server)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        servers_.push_back(server);
        ++count;
    }
    void finished(YNetScannerIPRange*) { finishedCount++; }
    void bind(YNetScannerIPRange* scanner)
    {
        scanner->onServerFound.addSynchronous(this, &Reports::found);
        scanner->onFinished.addSynchronous(this, &Reports::finished);
    }
    std::vector<YSmartPtr<YNetScannerServer>> servers()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return servers_;
    }
    bool waitForFinished(double seconds = 20.0)
    {
        return waitUntil([&] { return finishedCount.load() > 0; }, seconds);
    }

    std::atomic<int> count{0};
    std::atomic<int> finishedCount{0};

private:
    std::mutex mutex_;
    std::vector<YSmartPtr<YNetScannerServer>> servers_;
};

// nmbd of Samba in the peer's namespace, answering as WORKSTATION on hv1 (10.77.0.2); empty once
// it has registered its names, else why not.
inline std::string startNmbd(halvane::test::PeerNamespace& peer, halvane::test::TestDaemon& nmbd)
{
    std::string config = "[global]\n"
                         "netbios name = WORKSTATION\n"
                         "workgroup = WORKGROUP\n"
                         "interfaces = hv1\n"
                         "bind interfaces only = yes\n";
    for (const char* folder : {"lock directory", "state directory", "cache directory", "pid directory",
                               "private dir", "ncalrpc dir", "binddns dir"}) {
        const std::string path = nmbd.path(std::string(folder).substr(0, std::string(folder).find(' ')));
        halvane::test::sh("mkdir -p '" + path + "'");
        config += std::string(folder) + " = " + path + "\n";
    }
    config += "log file = " + nmbd.path("log.%m") + "\n";
    nmbd.writeFile("smb.conf", config);
    std::string started;
    // nmbd listens on UDP only: the shell tells the helper at once, and the test waits for the
    // names instead.
    peer.run([&] {
        started =
            nmbd.start({"/bin/sh", "-c",
                        "echo 0 > port && exec nmbd -d 3 --foreground --debug-stdout --no-process-group "
                        "--configfile=" +
                            nmbd.path("smb.conf")},
                       0);
    });
    if (!started.empty()) return started;
    if (!nmbd.waitForText(
            "output.log",
            "Added netbios name WORKGROUP<1e> with first IP 10.77.0.2 ttl=0 nb_flags=80 to subnet "
            "10.77.0.2",
            60))
        return "nmbd did not register its names: " + nmbd.output();
    return "";
}

} // namespace netscanner_test
