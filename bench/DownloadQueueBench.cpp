// The download queue writing a 256 MiB body into a file, against a plain loop that receives the
// same reply from the same server with recv and writes it with write. The server is a thread of
// this program on loopback answering every request with the body. Wanted: at least 0.5 of the
// plain loop's speed.

#include "ZoduDideruz/AppServices/Updater/YDownloadQueue.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"

#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBody = 256u << 20;

// Reads a request head, sends the head and the body, closes; one thread per connection.
class BodyServer {
public:
    BodyServer() : body_(kBody, 'D')
    {
        listener_ = halvane::bench::listenLoopback(16, &port_);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) return;
                workers_.emplace_back([this, client] { serve(client); });
            }
        });
    }
    ~BodyServer()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
        for (std::thread& worker : workers_) worker.join();
    }
    int port() const { return port_; }

private:
    void serve(int client)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = recv(client, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            head.append(buffer, static_cast<size_t>(count));
        }
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\nConnection: close\r\n\r\n";
        if (send(client, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size())) {
            for (size_t at = 0; at < body_.size();) {
                const ssize_t sent = send(client, body_.data() + at, body_.size() - at, MSG_NOSIGNAL);
                if (sent <= 0) break;
                at += static_cast<size_t>(sent);
            }
        }
        close(client);
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::thread> workers_;
};

BodyServer& server()
{
    static BodyServer instance;
    return instance;
}

std::string target()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/halvane-download-bench.bin";
}

class EndWatch : public YObject, public MDownloadQueueDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void downloadProgress(YDownloadQueue*, YDownloadQueueItem*) override {}
    void downloadFinished(YDownloadQueue*, YDownloadQueueItem* item) override
    {
        bytes = static_cast<uint64_t>(item->byteCount());
        done = true;
    }
    void downloadFailed(YDownloadQueue*, YDownloadQueueItem*, YResult) override { done = true; }
    uint64_t bytes = 0;
    bool done = false;
};

void BM_FileItemThroughYDownloadQueue(benchmark::State& state)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(server().port()) + "/package";
    YSmartPtr<YIOLoop> loop = YCast<YIOLoop>(YRunLoop::mainRunLoop().get());
    uint64_t total = 0;
    for (auto _ : state) {
        YSmartPtr<YDownloadQueue> queue = YMake<YDownloadQueue>();
        YSmartPtr<EndWatch> watch = YMake<EndWatch>();
        queue->addItem(YDownloadQueueItem::itemWithPath(YString::stringWithUTF8String(address.c_str()),
                                                        YString::stringWithUTF8String(target().c_str()), nullptr),
                       watch);
        while (!watch->done) loop->runOnce(10000);
        total += watch->bytes;
    }
    YHTTPConnectionManager::sharedManager()->removeAllEntries();
    unlink(target().c_str());
    if (total != kBody * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_FileItemThroughYDownloadQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same request and reply with plain calls: recv into a buffer, write it to the file.
uint64_t plainDownload()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server().port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    const std::string request = "GET /package HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server().port()) +
                                "\r\nConnection: Keep-Alive\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const int file = open(target().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(65536);
    std::string head;
    uint64_t body = 0;
    for (;;) {
        const ssize_t count = recv(fd, buffer.data(), buffer.size(), 0);
        if (count <= 0) break;
        const char* bytes = buffer.data();
        size_t length = static_cast<size_t>(count);
        if (head.find("\r\n\r\n") == std::string::npos) {
            head.append(bytes, length);
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const size_t taken = head.size() - (end + 4);
            bytes += length - taken;
            length = taken;
        }
        if (write(file, bytes, length) != static_cast<ssize_t>(length)) break;
        body += length;
    }
    close(file);
    close(fd);
    return body;
}

void BM_FileItemPlainReadWriteLoop(benchmark::State& state)
{
    server();
    uint64_t total = 0;
    for (auto _ : state) total += plainDownload();
    unlink(target().c_str());
    if (total != kBody * state.iterations()) state.SkipWithError("short body");
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_FileItemPlainReadWriteLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
