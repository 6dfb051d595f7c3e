// The HTTP client against a raw socket loop in the same program, both talking to one small
// keep-alive server on loopback: 1,000 sequential GETs of 1 KiB on one kept connection (each
// exchange on a thread of its own, its notices on the main loop, pumped here), and a 64 MiB
// download. The raw loop writes the same request and reads the same reply with plain send and
// recv. Wanted: at least 0.25 of the raw loop's speed for the small GETs, 0.4 for the download.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"

#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The small reply in serve() has this length written into its header as the text 1024, so the two
// must change together. The large reply derives its header from kLarge.
constexpr size_t kSmall = 1024;
constexpr size_t kLarge = 64u << 20;

// Answers "/small" with 1 KiB and "/large" with 64 MiB, every connection on a thread of its own.
class Server {
public:
    // The port and the large body are in place before the thread starts, because connection
    // threads read large_ without a lock and nothing changes it afterwards.
    Server()
    {
        listener_ = halvane::bench::listenLoopback(16, &port_);
        large_.assign(kLarge, 'L');
        thread_ = std::thread([this] { accept(); });
    }
    // The order matters. shutdown makes the blocked accept4 fail, which ends the accept loop, and
    // the listener is closed after that thread is gone. From then on nobody adds to connections_,
    // so it can be walked without a lock. Each connection thread ends when its client closes or a
    // send fails, so a client still open at this point would hold up the exit.
    ~Server()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
        for (std::thread& connection : connections_) connection.join();
    }
    int port() const { return port_; }

private:
    void accept()
    {
        for (;;) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            connections_.emplace_back([this, client] { serve(client); });
        }
    }
    // Answers requests in order on one connection until the client closes. Bytes past a request's
    // blank line stay in pending and are looked at before the next recv, so a request that has
    // already arrived is not waited for again. Requests are taken to have no body.
    void serve(int client)
    {
        const int on = 1;
        // Without this, Nagle's algorithm could hold back a small segment until earlier data is
        // acknowledged, and the benchmark would time that delay.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + std::string(kSmall, 's');
        const std::string largeHead = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLarge) + "\r\n\r\n";
        std::string pending;
        char buffer[4096];
        for (;;) {
            const size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t count = recv(client, buffer, sizeof buffer, 0);
                if (count <= 0) break;
                pending.append(buffer, static_cast<size_t>(count));
                continue;
            }
            // The trailing space is part of the 11 characters compared, so "/large" must be the
            // whole path. Any other request gets the small reply.
            const bool large = pending.compare(0, 11, "GET /large ") == 0;
            pending.erase(0, end + 4);
            if (!sendAll(client, large ? largeHead : small)) break;
            if (large && !sendAll(client, large_)) break;
        }
        close(client);
    }
    static bool sendAll(int client, const std::string& bytes)
    {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t sent = send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<size_t>(sent);
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::string large_;
    std::thread thread_;
    std::vector<std::thread> connections_;
};

Server& server()
{
    // The first call starts the server, and it is destroyed at program exit, where its destructor
    // waits for the connection threads.
    static Server instance;
    return instance;
}

std::string target(const char* path)
{
    return "http://127.0.0.1:" + std::to_string(server().port()) + path;
}

// Counts the body and the end of one connection.
class Sink : public YObject {
public:
    void onData(YHTTPConnection*, YData* data) { bytes += data->length(); }
    void onFinish(YHTTPConnection*) { done = true; }
    // A failure sets done as well, because fetch() pumps the loop until done is true.
    void onFailure(YHTTPConnection*, YError*) { done = failed = true; }
    uint64_t bytes = 0;
    bool done = false;
    bool failed = false;
};

// Runs one exchange to its end and returns the body bytes, or 0 on failure. The callers add up
// these results, so one failed fetch shows as a short total after the loop.
uint64_t fetch(const char* path)
{
    YSmartPtr<YHTTPRequest> request = YHTTPRequest::requestWithURL(
        YURL::URLWithString(YString::stringWithUTF8String(target(path).c_str())), nullptr);
    YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(request, kYHTTPConnectionNoProxy);
    YSmartPtr<Sink> sink = YMake<Sink>();
    // The handlers are attached before start(), so no notice can come before there is someone to
    // count it.
    connection->didReceiveData.addSynchronous(sink.get(), &Sink::onData);
    connection->didFinishLoading.addSynchronous(sink.get(), &Sink::onFinish);
    connection->didFailWithError.addSynchronous(sink.get(), &Sink::onFailure);
    connection->setTimeout(30);
    connection->start();
    YSmartPtr<YIOLoop> loop = YCast<YIOLoop>(YRunLoop::mainRunLoop().get());
    while (!sink->done) loop->runOnce(10000);
    return sink->failed ? 0 : sink->bytes;
}

// The same request the client writes, over one raw connection.
class RawClient {
public:
    RawClient()
    {
        // Starts the server if this is its first use, so there is a listener to connect to.
        server();
        descriptor_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server().port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const int on = 1;
        setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawClient() { close(descriptor_); }
    // Returns the body bytes, or 0 when the connection fails. bodyLength must be the reply's true
    // length: the Content-Length header is not read, so too large a value would block in recv, and
    // too small a value could leave bytes that the next call takes for its reply head.
    uint64_t get(const char* path, size_t bodyLength)
    {
        const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(server().port()) +
                                    "\r\nAccept-Encoding: gzip\r\nConnection: Keep-Alive\r\n\r\n";
        if (send(descriptor_, request.data(), request.size(), MSG_NOSIGNAL) < 0) return 0;
        std::vector<char> buffer(65536);
        std::string head;
        uint64_t body = 0;
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = recv(descriptor_, buffer.data(), buffer.size(), 0);
            if (count <= 0) return 0;
            head.append(buffer.data(), static_cast<size_t>(count));
        }
        // The recv that completes the head may bring body bytes with it. If a small reply arrives
        // in one piece, head holds 1065 bytes and the blank line is found at 37, so 1065 - 41 =
        // 1024 bytes of body are already here.
        body = head.size() - (head.find("\r\n\r\n") + 4);
        while (body < bodyLength) {
            const ssize_t count = recv(descriptor_, buffer.data(), buffer.size(), 0);
            if (count <= 0) return 0;
            body += static_cast<uint64_t>(count);
        }
        return body;
    }

private:
    int descriptor_ = -1;
};

void BM_ThousandSmallGetsThroughYHTTPConnection(benchmark::State& state)
{
    // Drops connections kept by earlier benchmarks, so the run starts by opening its own.
    YHTTPConnectionManager::sharedManager()->removeAllEntries();
    server(); // started before the timing
    uint64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) total += fetch("/small");
    }
    // The kept connection would otherwise stay open, and the server's exit waits for it.
    YHTTPConnectionManager::sharedManager()->removeAllEntries();
    // Each iteration should bring 1000 * 1024 = 1,024,000 bytes. Headers are not counted, here or
    // in the raw loop.
    if (total != 1000 * kSmall * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_ThousandSmallGetsThroughYHTTPConnection)->Unit(benchmark::kMillisecond);

void BM_ThousandSmallGetsRawSocketLoop(benchmark::State& state)
{
    // Connecting happens before the timing, and all the GETs share this one connection. Its
    // destructor closes the socket, which lets the server's thread for it finish.
    RawClient client;
    uint64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) total += client.get("/small", kSmall);
    }
    if (total != 1000 * kSmall * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_ThousandSmallGetsRawSocketLoop)->Unit(benchmark::kMillisecond);

void BM_LargeDownloadThroughYHTTPConnection(benchmark::State& state)
{
    server();
    uint64_t total = 0;
    for (auto _ : state) total += fetch("/large");
    // This comes after the timed loop, so successive downloads can use the kept connection and
    // closing it is not measured.
    YHTTPConnectionManager::sharedManager()->removeAllEntries();
    if (total != kLarge * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_LargeDownloadThroughYHTTPConnection)->Unit(benchmark::kMillisecond);

void BM_LargeDownloadRawSocketLoop(benchmark::State& state)
{
    RawClient client;
    uint64_t total = 0;
    // get() copies the body into a 64 KiB buffer piece by piece and discards it, so the 64 MiB are
    // not held on the client's side.
    for (auto _ : state) total += client.get("/large", kLarge);
    if (total != kLarge * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_LargeDownloadRawSocketLoop)->Unit(benchmark::kMillisecond);

} // namespace
