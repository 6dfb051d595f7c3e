// Relay throughput over loopback TCP: bytes written into one connection, copied by YIORelay on a
// run loop into a second connection, and read at its far end; against a plain blocking
// read/write copy loop between the same kind of socket pairs. The ratio of the two
// bytes-per-second figures is the measure. The relay keeps one 32,768-byte buffer per direction,
// whatever the volume (reported as the "buffer bytes" counter).

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YIORelay.h"
#include "ZoduDideruz/Sockets/YIORelaySingle.h"

#include "RizuDuvadudova/YRunLoop.h"

#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using halvane::bench::rawTCPPair;

namespace {

constexpr uint64_t kVolume = 16 * 1024 * 1024;
constexpr size_t kChunk = 32768;

YSmartPtr<YSocketPosix> wrap(int descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length);
    return YMake<YSocketPosix>(descriptor, &peer, length);
}

void writeAll(int descriptor, uint64_t volume)
{
    std::vector<char> buffer(kChunk, 'r');
    while (volume > 0) {
        ssize_t sent = send(descriptor, buffer.data(), std::min<uint64_t>(volume, kChunk), MSG_NOSIGNAL);
        if (sent <= 0) return;
        volume -= static_cast<uint64_t>(sent);
    }
}

void readAll(int descriptor, uint64_t volume, std::atomic<uint64_t>* received)
{
    std::vector<char> buffer(kChunk);
    while (*received < volume) {
        ssize_t got = recv(descriptor, buffer.data(), buffer.size(), 0);
        if (got <= 0) return;
        *received += static_cast<uint64_t>(got);
    }
}

struct Pairs {
    int source = -1, relayClient = -1, relayAgent = -1, sink = -1;
    Pairs()
    {
        rawTCPPair(&source, &relayClient);
        rawTCPPair(&relayAgent, &sink);
    }
};

void BM_RelayYIORelay(benchmark::State& state)
{
    Pairs pairs;
    auto loop = YRunLoop::create();
    auto relay = YIORelay::relayWithSockets(loop, wrap(pairs.relayClient), wrap(pairs.relayAgent), "bench");
    relay->start();
    for (auto _ : state) {
        std::atomic<uint64_t> received{0};
        std::thread writer(writeAll, pairs.source, kVolume);
        std::thread reader(readAll, pairs.sink, kVolume, &received);
        while (received < kVolume) loop->runWithTimeout(0.002);
        writer.join();
        reader.join();
    }
    relay->stop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVolume));
    state.counters["buffer bytes"] = static_cast<double>(2 * YIORelaySingle::kBufferSize);
    close(pairs.source);
    close(pairs.sink);
}
BENCHMARK(BM_RelayYIORelay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: a thread copies with blocking recv and send.
void BM_RelayBlockingCopyLoop(benchmark::State& state)
{
    Pairs pairs;
    for (auto _ : state) {
        std::atomic<uint64_t> received{0};
        std::thread writer(writeAll, pairs.source, kVolume);
        std::thread reader(readAll, pairs.sink, kVolume, &received);
        std::vector<char> buffer(kChunk);
        uint64_t copied = 0;
        while (copied < kVolume) {
            ssize_t got = recv(pairs.relayClient, buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            ssize_t offset = 0;
            while (offset < got) {
                ssize_t sent = send(pairs.relayAgent, buffer.data() + offset, got - offset, MSG_NOSIGNAL);
                if (sent <= 0) break;
                offset += sent;
            }
            copied += static_cast<uint64_t>(got);
        }
        writer.join();
        reader.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVolume));
    for (int descriptor : {pairs.source, pairs.relayClient, pairs.relayAgent, pairs.sink}) close(descriptor);
}
BENCHMARK(BM_RelayBlockingCopyLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
