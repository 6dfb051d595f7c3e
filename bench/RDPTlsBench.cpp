// The RDP TLS layer's bulk path against the TLS streams it wraps: 64 KB chunks written through
// rdp_tls_write and read through rdp_tls_read_wait, each against the same connection's TLS
// output and input streams used directly, over a socketpair to a raw OpenSSL peer thread that
// sinks or sources the bytes. The ratio of each pair is the layer's cost.

#include "RDP/core/RdpSettings.h"
#include "RDP/core/RdpTls.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YFileOutputStream.h"

#include "bench/main/BenchTls.h"

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace {

constexpr size_t kChunk = 64 * 1024;

// The raw peer: reads everything (sink) or writes chunks until the connection goes (source).
void peer(int descriptor, bool source, std::atomic<bool>* stop)
{
    SSL* ssl = SSL_new(halvane::bench::selfSignedServerContext());
    SSL_set_fd(ssl, descriptor);
    if (SSL_accept(ssl) == 1) {
        std::vector<char> buffer(kChunk, 'x');
        if (source) {
            while (!stop->load() && SSL_write(ssl, buffer.data(), int(buffer.size())) > 0) {
            }
        } else {
            while (SSL_read(ssl, buffer.data(), int(buffer.size())) > 0) {
            }
        }
    }
    SSL_free(ssl);
    close(descriptor);
}

// One TLS connection of the layer to a peer thread, made the way the transport makes it.
class Connection {
public:
    explicit Connection(bool peerSources)
    {
        std::signal(SIGPIPE, SIG_IGN);
        settings_ = rdp_settings_new(nullptr);
        settings_->ignoreCert = true;
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair_);
        thread_ = std::thread(peer, pair_[1], peerSources, &stop_);
        auto handle = YFileHandlePosix::fileHandleWithFileDescriptor(pair_[0], true);
        tls = rdp_tls_create(settings_, 1, 0);
        rdp_tls_set_streams(tls.get(), YFileInputStream::inputStreamWithFileHandle(handle).get(),
                            YFileOutputStream::outputStreamWithFileHandle(handle).get(), nullptr);
        connected = tls_connect(tls.get()) >= 0;
    }
    ~Connection()
    {
        stop_ = true;
        shutdown(pair_[0], SHUT_RDWR);
        thread_.join();
        tls = nullptr;
        rdp_settings_free(settings_);
    }

    YSmartPtr<rdpTls> tls;
    bool connected = false;

private:
    rdpClientSettings* settings_ = nullptr;
    int pair_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_RdpTlsWrite(benchmark::State& state)
{
    Connection connection(false);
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
    Connection connection(false);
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
    Connection connection(true);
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
    Connection connection(true);
    if (!connection.connected) state.SkipWithError("handshake failed");
    std::vector<uint8_t> buffer(kChunk);
    YInputStream* input = connection.tls->tlsInput.get();
    int64_t bytes = 0;
    for (auto _ : state) {
        uint64_t count = 0;
        YResult result = input->read(buffer.data(), buffer.size(), &count);
        while (result == kYResultSocketEmpty) {
            input->waitForBytes(1.0);
            result = input->read(buffer.data(), buffer.size(), &count);
        }
        if (result != 0) state.SkipWithError("read failed");
        bytes += int64_t(count);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RdpTlsRead_StreamDirectly)->UseRealTime();

} // namespace
