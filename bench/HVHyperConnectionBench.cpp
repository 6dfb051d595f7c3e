// Throughput of an established direct TCP (mode 1) hub connection on loopback: 256 MB written into
// the connecting side's output stream and read from the answering side's input stream, against
// the same bytes through a plain loopback socket pair with send and recv. The ratio of the two
// bytes-per-second figures is the measure.
//
// Both sides are this system's hub connection, paired by the fake hub of Tests/CloudService and
// probing at its UDP reflectors; the answering side takes no UDP, so its TCP entry point is the
// path.

#include "Engine/Hub/HVHyperConnection.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "bench/main/BenchLoopback.h"
#include "bench/main/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// 268,435,456 bytes, which is exactly 4,096 chunks of kHyperBenchChunk, so the last write of a
// pass is a full chunk too.
constexpr uint64_t kHyperBenchVolume = 256ull * 1024 * 1024;
// Both benchmarks use this as the largest size of one write and one read, so neither side gains
// from larger calls.
constexpr size_t kHyperBenchChunk = 65536;
// In seconds. It bounds the connecting as a whole, and later each single wait for bytes.
constexpr double kHyperBenchBound = 30.0;

std::string hyperBenchScript(const char* name)
{
    return halvane::test::sourcePath((std::string("Tests/CloudService/") + name).c_str()).string();
}

// Parses a file the daemon wrote with one port number per line. Empty lines are skipped; a line
// that does not start with a number makes std::stoi throw.
std::vector<int> hyperBenchPorts(const halvane::test::TestDaemon& daemon, const std::string& name)
{
    std::vector<int> ports;
    std::istringstream lines(daemon.readFile(name));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ports.push_back(std::stoi(line));
    return ports;
}

// What one side's connection handed over.
class HyperBenchSide : public YObject {
public:
    // Keeps both streams alive for the passes, which use them through raw pointers. `done` is set
    // last, so whoever sees it true finds the streams already in place.
    void connected(HVHyperConnection*, YInputStream* in, YOutputStream* out)
    {
        input = in;
        output = out;
        done = true;
    }
    // A failure leaves `done` false: the constructor's loop then runs to its time bound and
    // `ready` stays false.
    void failed(HVHyperConnection*, YResult) {}

    std::atomic<bool> done{false};
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
};

// The two sides connected once per program; null streams when the peers could not be started.
struct HyperBenchPair {
    // Each early return leaves `ready` false, which the benchmark reports as an error instead of
    // measuring.
    HyperBenchPair() : hub_("hyper-bench-hub"), reflectors_("hyper-bench-udp")
    {
        // start() hands back a text, and anything but an empty one ends the setup here.
        if (!hub_.start({"/usr/bin/python3", hyperBenchScript("fake_hub.py"), "--tcp", "1", "--pair"}, 0)
                 .empty())
            return;
        if (!reflectors_.start({"/usr/bin/python3", hyperBenchScript("udp_reflector.py"), "echo", "echo"}, 0)
                 .empty())
            return;
        YSmartPtr<YMutableArray> entries = YMutableArray::array();
        // at(0) throws when the hub listed no TCP port, so an empty list cannot turn into a
        // malformed entry.
        entries->addObject(
            YStr(("tcp://127.0.0.1:" + std::to_string(hyperBenchPorts(hub_, "tcp_ports").at(0))).c_str()));
        for (int port : hyperBenchPorts(reflectors_, "ports"))
            entries->addObject(YStr(("udp://127.0.0.1:" + std::to_string(port)).c_str()));
        YSmartPtr<YMutableDictionary> tunnel = YMutableDictionary::dictionary();
        tunnel->setObjectForKey(entries, YStr("entries"));
        YSmartPtr<YArray> tunnels = YArray::arrayWithObject(tunnel);
        YSmartPtr<HVHyperSettings> agentSettings = YMake<HVHyperSettings>();
        agentSettings->udpEnabled = false;
        loop_ = YRunLoop::create();
        // The two uids mirror each other: the client passes its own and then the agent's, while
        // the agent passes its own and null in the second place. Both share the token and the
        // tunnels.
        client_ = YMake<HVHyperConnection>(YStr("bench-token"), tunnels, YStr("s1"), YStr("client-uid"),
                                           YStr("agent-uid"), nullptr);
        agent_ = YMake<HVHyperConnection>(YStr("bench-token"), tunnels, YStr("s2"), YStr("agent-uid"),
                                          nullptr, agentSettings);
        // The handlers are attached before start(), so a result that comes early is not missed.
        client_->connected.addSynchronous(clientSide.get(), &HyperBenchSide::connected);
        client_->failed.addSynchronous(clientSide.get(), &HyperBenchSide::failed);
        agent_->connected.addSynchronous(agentSide.get(), &HyperBenchSide::connected);
        agent_->failed.addSynchronous(agentSide.get(), &HyperBenchSide::failed);
        if (client_->start(loop_) < 0 || agent_->start(loop_) < 0) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHyperBenchBound);
        // Both connections were started on this one loop, so this thread has to run it for them to
        // get on. Slices of 10 ms let the flags and the clock be checked in between.
        while (!(clientSide->done && agentSide->done) && std::chrono::steady_clock::now() < end)
            loop_->runWithTimeout(0.01);
        // Being connected is not enough: over another path than TCP the figure would measure
        // something else.
        ready = clientSide->done && agentSide->done && client_->mode() == HVHyperConnection::kModeTCP;
    }
    ~HyperBenchPair()
    {
        // Null when the constructor returned early. Both are stopped here, before the members go,
        // so the loop and the two daemons still exist at that point.
        if (client_) client_->stop();
        if (agent_) agent_->stop();
    }

    YSmartPtr<HyperBenchSide> clientSide = YMake<HyperBenchSide>();
    YSmartPtr<HyperBenchSide> agentSide = YMake<HyperBenchSide>();
    bool ready = false;

private:
    halvane::test::TestDaemon hub_, reflectors_;
    YSmartPtr<YRunLoop> loop_;
    YSmartPtr<HVHyperConnection> client_, agent_;
};

HyperBenchPair& hyperBenchPair()
{
    // Built on the first call and kept until exit. The library may call a benchmark function
    // several times to settle the iteration count, and the connecting is not repeated for that.
    static HyperBenchPair pair;
    return pair;
}

// A failed write ends the writer silently; the reader notices it as a short count.
void hyperBenchWrite(YOutputStream* output, uint64_t volume)
{
    std::vector<char> buffer(kHyperBenchChunk, 'h');
    while (volume > 0) {
        const uint64_t length = std::min<uint64_t>(volume, buffer.size());
        if (output->write(buffer.data(), length) < 0) return;
        volume -= length;
    }
}

// Returns the bytes that came, which is less than `volume` after an error or a wait that failed.
uint64_t hyperBenchRead(YInputStream* input, uint64_t volume)
{
    std::vector<char> buffer(kHyperBenchChunk);
    uint64_t received = 0;
    // What is there, as recv gives it; a wait only when nothing is.
    while (received < volume) {
        uint64_t count = 0;
        const YResult result = input->read(buffer.data(), buffer.size(), &count);
        // Added before the result is looked at, so bytes reported along with an error code still
        // count.
        received += count;
        // This code is taken as nothing to read yet and leads to a wait; other negative results
        // end the reading.
        if (result == -102) {
            if (input->waitForBytes(kHyperBenchBound) < 0) break;
        } else if (result < 0) {
            break;
        }
    }
    return received;
}

void BM_HyperConnectionModeTCP(benchmark::State& state)
{
    HyperBenchPair& pair = hyperBenchPair();
    if (!pair.ready) {
        state.SkipWithError("the hub connection did not reach mode 1 (fake hub, reflectors)");
        return;
    }
    for (auto _ : state) {
        // The writer sends exactly the volume the reader expects and is joined before the next
        // pass, so no bytes of one pass are counted in another.
        std::thread writer(hyperBenchWrite, pair.clientSide->output.get(), kHyperBenchVolume);
        const uint64_t received = hyperBenchRead(pair.agentSide->input.get(), kHyperBenchVolume);
        writer.join();
        if (received != kHyperBenchVolume) {
            state.SkipWithError("bytes lost on the direct path");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHyperBenchVolume));
}

void hyperBenchSend(int descriptor, uint64_t volume)
{
    std::vector<char> buffer(kHyperBenchChunk, 'h');
    while (volume > 0) {
        // send may take fewer bytes than offered, so only what it took is subtracted. MSG_NOSIGNAL
        // turns a closed peer into an error return, where SIGPIPE would end the whole program.
        const ssize_t sent =
            send(descriptor, buffer.data(), std::min<uint64_t>(volume, buffer.size()), MSG_NOSIGNAL);
        if (sent <= 0) return;
        volume -= static_cast<uint64_t>(sent);
    }
}

void BM_PlainLoopbackPair(benchmark::State& state)
{
    int client = -1, server = -1;
    // One connection serves all passes and is made before the timed loop, as with the hub pair.
    halvane::bench::rawTCPPair(&client, &server);
    std::vector<char> buffer(kHyperBenchChunk);
    for (auto _ : state) {
        // Sending needs its own thread: a blocking send of 256 MB on this one would fill the
        // socket buffers and never reach the recv below.
        std::thread writer(hyperBenchSend, client, kHyperBenchVolume);
        uint64_t received = 0;
        while (received < kHyperBenchVolume) {
            const ssize_t got = recv(server, buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            received += static_cast<uint64_t>(got);
        }
        writer.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHyperBenchVolume));
    close(client);
    close(server);
}

} // namespace

// Real time, because half of the work runs on the writer thread, which the main thread's CPU time
// would leave out of the rate.
BENCHMARK(BM_HyperConnectionModeTCP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(halvane::bench::minTime(2.0));
BENCHMARK(BM_PlainLoopbackPair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(halvane::bench::minTime(2.0));
