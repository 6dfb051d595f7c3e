// The RDP TLS layer's bulk path against the TLS streams it wraps: 64 KB chunks written through
// rdp_tls_write and read through rdp_tls_read_wait, each against the same connection's TLS
// output and input streams used directly, over a socketpair to a raw OpenSSL peer thread that
// sinks or sources the bytes. The ratio of each pair is the layer's cost.

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTls.h"

#include "bench/main/BenchRdpTls.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using halvane::bench::RdpTlsPeerConnection;

constexpr size_t kChunk = 64 * 1024;

// The peer sinks everything, or sources 64 KB chunks.
std::vector<char> peerBytes(bool peerSources)
{
    return peerSources ? std::vector<char>(kChunk, 'x') : std::vector<char>();
}

void BM_RdpTlsWrite(benchmark::State& state)
{
    RdpTlsPeerConnection connection(peerBytes(false));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> chunk(kChunk, 'x');
    for (auto _ : state)
        if (rdp_tls_write(connection.tls.get(), chunk.data(), int64_t(chunk.size())) < 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations() * kChunk));
}
BENCHMARK(BM_RdpTlsWrite)->UseRealTime();

void BM_RdpTlsWrite_StreamDirectly(benchmark::State& state)
{
    RdpTlsPeerConnection connection(peerBytes(false));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> chunk(kChunk, 'x');
    YOutputStream* output = connection.tls->tlsOutput.get();
    for (auto _ : state)
        if (output->write(chunk.data(), chunk.size()) != 0) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations() * kChunk));
}
BENCHMARK(BM_RdpTlsWrite_StreamDirectly)->UseRealTime();

void BM_RdpTlsRead(benchmark::State& state)
{
    RdpTlsPeerConnection connection(peerBytes(true));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> buffer(kChunk);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t got = rdp_tls_read_wait(connection.tls.get(), buffer.data(), int64_t(buffer.size()));
        if (got < 0) state.SkipWithError("read failed");
        bytes += got;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RdpTlsRead)->UseRealTime();

void BM_RdpTlsRead_StreamDirectly(benchmark::State& state)
{
    RdpTlsPeerConnection connection(peerBytes(true));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> buffer(kChunk);
    YInputStream* input = connection.tls->tlsInput.get();
    int64_t bytes = 0;
    for (auto _ : state) {
        uint64_t count = 0;
        if (halvane::bench::readWaiting(input, buffer.data(), buffer.size(), &count) != 0)
            state.SkipWithError("read failed");
        bytes += int64_t(count);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RdpTlsRead_StreamDirectly)->UseRealTime();

} // namespace
