// The RDP transport's receive path against a raw read() loop over the same bytes, both fed by a
// socketpair whose peer writes a recorded stream of TPKT PDUs, in bytes a second:
//   1 KB PDUs through transport_check_fds    target: >= 0.8x the raw read() loop
//   16 KB PDUs through transport_check_fds   target: >= 0.8x the raw read() loop
// The "allocs/PDU" counter of the transport runs must be 0.

#include "RDP/core/RdpTransport.h"

#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

constexpr size_t kBatchBytes = 128 * 1024;

std::atomic<uint64_t> allocations{0};
void countAllocation(size_t)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

// One batch of PDUs of the size, recorded once.
std::vector<uint8_t> recordedBatch(size_t pduSize)
{
    std::vector<uint8_t> bytes;
    for (size_t pdu = 0; pdu < kBatchBytes / pduSize; ++pdu) {
        const uint8_t header[] = {3, 0, uint8_t(pduSize >> 8), uint8_t(pduSize), 2, 0xF0, 0x80};
        bytes.insert(bytes.end(), header, header + sizeof header);
        for (size_t i = sizeof header; i < pduSize; ++i)
            bytes.push_back(uint8_t(i * 131 + pdu));
    }
    return bytes;
}

struct Pair {
    Pair()
    {
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        int size = 1 << 20;
        setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~Pair()
    {
        close(ends[1]);
        if (ends[0] >= 0) close(ends[0]);
    }
    void feed(const std::vector<uint8_t>& bytes) const
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(ends[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }
    int ends[2] = {-1, -1};
};

uint64_t delivered = 0;
int32_t countPdu(rdpTransport*, wStream* pdu, void*)
{
    benchmark::DoNotOptimize(pdu->data);
    ++delivered;
    return 0;
}

void BM_TransportCheckFds(benchmark::State& state)
{
    const size_t pduSize = size_t(state.range(0));
    const std::vector<uint8_t> batch = recordedBatch(pduSize);
    const uint64_t perBatch = kBatchBytes / pduSize;
    Pair pair;
    YSmartPtr<YSocketPosix> socket = YMake<YSocketPosix>(pair.ends[0], nullptr, 0);
    pair.ends[0] = -1; // the socket owns it
    rdpTransport* transport = rdp_transport_create(nullptr);
    transport->input = YSocketInputStream::streamWithSocket(socket.get());
    transport->receiveCallback = countPdu;
    rdp_transport_set_blocking(transport, false);
    // Warm the pool and the streams before counting.
    pair.feed(batch);
    for (delivered = 0; delivered < perBatch;)
        transport_check_fds(&transport, nullptr);
    allocations = 0;
    uint64_t pdus = 0;
    YSetAllocationHook(countAllocation);
    for (auto _ : state) {
        pair.feed(batch);
        for (delivered = 0; delivered < perBatch;)
            if (transport_check_fds(&transport, nullptr) < 0) state.SkipWithError("pump failed");
        pdus += perBatch;
    }
    YSetAllocationHook(nullptr);
    state.counters["allocs/PDU"] = pdus ? double(allocations.load()) / double(pdus) : 0;
    rdp_transport_destroy(transport);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(batch.size()));
}

void BM_RawReadLoop(benchmark::State& state)
{
    const std::vector<uint8_t> batch = recordedBatch(size_t(state.range(0)));
    Pair pair;
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state) {
        pair.feed(batch);
        size_t got = 0;
        while (got < batch.size()) {
            const ssize_t n = read(pair.ends[0], buffer.data(), std::min(buffer.size(), batch.size() - got));
            if (n <= 0) break;
            got += size_t(n);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(batch.size()));
}

BENCHMARK(BM_TransportCheckFds)->Arg(1024)->Arg(16384);
BENCHMARK(BM_RawReadLoop)->Arg(1024)->Arg(16384);

} // namespace
