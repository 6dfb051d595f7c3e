// RDP bytes through the RD gateway's tunnel against the same bytes through the TLS streams it
// runs on: pieces of what the RDP connection's own TLS hands the tunnel (a small record, and a
// full one: 16 KB of plaintext with its 29 bytes of record overhead) written with rdg_write_tunnel
// as chunked data packets and read with rdg_read_tunnel out of data packets, each against the same
// connection's TLS output or input stream used directly, over a socketpair to a raw OpenSSL peer
// thread that sinks or sources the bytes. The ratio of each pair is the tunnel's cost.

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTls.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/gateway/Rdg.h"

#include "bench/main/BenchRdpTls.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

constexpr int64_t kGatewaySmallRecord = 1024 + 29;
constexpr int64_t kGatewayFullRecord = 16384 + 29;

// What the peer sends: the plain bytes, or the same bytes in data packets of one piece each.
std::vector<char> peerSource(bool packets, size_t piece)
{
    std::vector<char> bytes(piece * 4, 'x');
    if (!packets) return bytes;
    std::vector<char> framed;
    for (size_t i = 0; i < 4; ++i) {
        const auto length = uint32_t(piece + 10);
        const char header[10] = {0x0A, 0, 0, 0, char(length), char(length >> 8), char(length >> 16), 0,
                                 char(piece & 0xFF), char(piece >> 8)};
        framed.insert(framed.end(), header, header + 10);
        framed.insert(framed.end(), piece, 'x');
    }
    return framed;
}

// A gateway whose two channels both run on one TLS connection to the peer.
class GatewayConnection {
public:
    explicit GatewayConnection(std::vector<char> peerSends) : tlsConnection_(std::move(peerSends))
    {
        transport_ = rdp_transport_create(tlsConnection_.settings());
        tls = tlsConnection_.tls;
        rdg = transport_ ? rdg_create(transport_) : nullptr;
        connected = tlsConnection_.connected && rdg;
        if (connected) rdg_use_channels(rdg.get(), tls->tlsInput.get(), tls->tlsOutput.get());
    }
    ~GatewayConnection()
    {
        rdg = nullptr;
        rdp_transport_destroy(transport_);
    }

    YSmartPtr<rdpTls> tls;
    YSmartPtr<rdpRdg> rdg;
    bool connected = false;

private:
    halvane::bench::RdpTlsPeerConnection tlsConnection_;
    rdpTransport* transport_ = nullptr;
};

void BM_RdgWriteTunnel(benchmark::State& state)
{
    GatewayConnection connection({});
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> piece(size_t(state.range(0)), 'x');
    for (auto _ : state)
        if (rdg_write_tunnel(connection.rdg.get(), piece.data(), int64_t(piece.size())) < 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations() * size_t(state.range(0))));
}
BENCHMARK(BM_RdgWriteTunnel)->Arg(kGatewaySmallRecord)->Arg(kGatewayFullRecord)->UseRealTime();

void BM_RdgWriteTunnel_TlsStreamDirectly(benchmark::State& state)
{
    GatewayConnection connection({});
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> piece(size_t(state.range(0)), 'x');
    YOutputStream* output = connection.tls->tlsOutput.get();
    for (auto _ : state)
        if (output->write(piece.data(), piece.size()) != 0) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations() * size_t(state.range(0))));
}
BENCHMARK(BM_RdgWriteTunnel_TlsStreamDirectly)->Arg(kGatewaySmallRecord)->Arg(kGatewayFullRecord)->UseRealTime();

// Each iteration takes one whole piece, whatever the reads deliver at a time.
void BM_RdgReadTunnel(benchmark::State& state)
{
    GatewayConnection connection(peerSource(true, size_t(state.range(0))));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> buffer(size_t(state.range(0)));
    for (auto _ : state) {
        for (int64_t held = 0; held < state.range(0);) {
            const int64_t got = rdg_read_tunnel(connection.rdg.get(), buffer.data() + held, state.range(0) - held);
            if (got < 0) {
                state.SkipWithError("read failed");
                break;
            }
            if (got == 0) rdg_wait_tunnel(connection.rdg.get(), 1.0);
            held += got;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RdgReadTunnel)->Arg(kGatewaySmallRecord)->Arg(kGatewayFullRecord)->UseRealTime();

void BM_RdgReadTunnel_TlsStreamDirectly(benchmark::State& state)
{
    GatewayConnection connection(peerSource(false, size_t(state.range(0))));
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> buffer(size_t(state.range(0)));
    YInputStream* input = connection.tls->tlsInput.get();
    for (auto _ : state) {
        for (int64_t held = 0; held < state.range(0);) {
            uint64_t count = 0;
            if (halvane::bench::readWaiting(input, buffer.data() + held, uint64_t(state.range(0) - held), &count) != 0) {
                state.SkipWithError("read failed");
                break;
            }
            held += int64_t(count);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RdgReadTunnel_TlsStreamDirectly)->Arg(kGatewaySmallRecord)->Arg(kGatewayFullRecord)->UseRealTime();

} // namespace
