// TLS through the library's streams against OpenSSL driven directly on the same certificate and
// suite: bulk client-to-server transfer over a socketpair (our output stream against a raw
// SSL_write loop, the server a raw SSL_read loop in both), and full handshakes per second
// (YSSLStream::openClient + handshake against SSL_new + SSL_connect, the same raw server).

#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YFileOutputStream.h"
#include "RizuDuvadudova/YString.h"

#include "bench/main/BenchTls.h"

#include <benchmark/benchmark.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kChunk = 64 * 1024;

// A peer that goes away must not end the program (the library ignores SIGPIPE process-wide).
void ignoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

SSL_CTX* rawClientContext()
{
    static SSL_CTX* context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
        return made;
    }();
    return context;
}

// Accepts on the descriptor and reads until the peer ends.
void rawSink(int descriptor)
{
    SSL* ssl = SSL_new(halvane::bench::selfSignedServerContext());
    SSL_set_fd(ssl, descriptor);
    if (SSL_accept(ssl) == 1) {
        std::vector<char> buffer(kChunk);
        while (SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size())) > 0) {
        }
    }
    SSL_free(ssl);
    close(descriptor);
}

struct OurClient {
    YSmartPtr<YSSLStream> stream;
    YResult open(int descriptor)
    {
        auto handle = YFileHandlePosix::fileHandleWithFileDescriptor(descriptor, true);
        auto input = YFileInputStream::inputStreamWithFileHandle(handle);
        auto output = YFileOutputStream::outputStreamWithFileHandle(handle);
        stream = YSSLStream::create();
        YResult result =
            stream->openClient(input, output, YString::stringWithUTF8String("localhost"), kYSSLFlagNoVerify);
        return result ? result : stream->handshake();
    }
};

void BM_BulkYSSLStream(benchmark::State& state)
{
    ignoreBrokenPipes();
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::thread sink(rawSink, pair[1]);
    OurClient client;
    if (client.open(pair[0]) != 0) state.SkipWithError("handshake failed");
    std::vector<char> chunk(kChunk, 'x');
    YSmartPtr<YOutputStream> output = client.stream->outputStream();
    for (auto _ : state)
        if (output->write(chunk.data(), chunk.size()) != 0) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
    shutdown(pair[0], SHUT_RDWR);
    sink.join();
    client.stream = nullptr;
}
BENCHMARK(BM_BulkYSSLStream)->UseRealTime();

void BM_BulkRawOpenSSL(benchmark::State& state)
{
    ignoreBrokenPipes();
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::thread sink(rawSink, pair[1]);
    SSL* ssl = SSL_new(rawClientContext());
    SSL_set_fd(ssl, pair[0]);
    if (SSL_connect(ssl) != 1) state.SkipWithError("handshake failed");
    std::vector<char> chunk(kChunk, 'x');
    for (auto _ : state)
        if (SSL_write(ssl, chunk.data(), static_cast<int>(chunk.size())) <= 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
    shutdown(pair[0], SHUT_RDWR);
    sink.join();
    SSL_free(ssl);
    close(pair[0]);
}
BENCHMARK(BM_BulkRawOpenSSL)->UseRealTime();

// One server thread accepting handshakes on the descriptors it is handed.
class HandshakeServer {
public:
    HandshakeServer() : thread_([this] { serve(); }) {}
    ~HandshakeServer()
    {
        hand(-1);
        thread_.join();
    }
    void hand(int descriptor)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(descriptor);
        condition_.notify_one();
    }

private:
    void serve()
    {
        for (;;) {
            int descriptor;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                condition_.wait(lock, [this] { return !queue_.empty(); });
                descriptor = queue_.front();
                queue_.pop_front();
            }
            if (descriptor < 0) return;
            SSL* ssl = SSL_new(halvane::bench::selfSignedServerContext());
            SSL_set_fd(ssl, descriptor);
            SSL_accept(ssl);
            SSL_free(ssl);
            close(descriptor);
        }
    }
    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<int> queue_;
    std::thread thread_;
};

void BM_HandshakeYSSLStream(benchmark::State& state)
{
    ignoreBrokenPipes();
    HandshakeServer server;
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        server.hand(pair[1]);
        OurClient client;
        if (client.open(pair[0]) != 0) state.SkipWithError("handshake failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_HandshakeYSSLStream)->UseRealTime();

void BM_HandshakeRawOpenSSL(benchmark::State& state)
{
    ignoreBrokenPipes();
    HandshakeServer server;
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        server.hand(pair[1]);
        SSL* ssl = SSL_new(rawClientContext());
        SSL_set_fd(ssl, pair[0]);
        if (SSL_connect(ssl) != 1) state.SkipWithError("handshake failed");
        SSL_free(ssl);
        close(pair[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_HandshakeRawOpenSSL)->UseRealTime();

} // namespace
