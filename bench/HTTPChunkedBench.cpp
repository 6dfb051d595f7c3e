// A 64 MiB body in 16 KiB chunks sent over a socketpair, read back through a read-ahead buffer
// (YSourceStreamBuffer, threshold 1) and the chunked decoder, against a raw recv loop taking the
// same bytes in the same program. The decoder reads each chunk's data in one source read, so the
// size lines' byte-at-a-time reads are served from the buffer and the ratio stays near the raw
// loop's (0.4 at the least).

#include "ZoduDideruz/HTTPProto/YHTTPChunkedInputStream.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSourceStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The body must be a whole multiple of the chunk size, because wire() writes full chunks until it
// reaches kBody. Here that makes 4096 chunks.
constexpr uint64_t kBody = 64ull << 20;
constexpr uint64_t kChunk = 16384;

const std::string& wire()
{
    static const std::string bytes = [] {
        std::string out;
        // Each chunk adds 8 bytes of framing, "4000\r\n" before the data and "\r\n" after it, and
        // the last chunk takes 5. The reserve covers both, so the string does not grow while it is
        // filled.
        out.reserve(kBody + kBody / kChunk * 12 + 8);
        const std::string data(kChunk, 'c');
        char line[32];
        for (uint64_t sent = 0; sent < kBody; sent += kChunk) {
            // Chunk sizes are written in hexadecimal: 16384 becomes 4000.
            std::snprintf(line, sizeof line, "%llx\r\n", static_cast<unsigned long long>(kChunk));
            out += line;
            out += data;
            out += "\r\n";
        }
        out += "0\r\n\r\n";
        return out;
    }();
    return bytes;
}

void sendAll(int descriptor)
{
    const std::string& bytes = wire();
    for (size_t at = 0; at < bytes.size();) {
        // send may take fewer bytes than offered, so the position moves by what it returned.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the program.
        const ssize_t sent = send(descriptor, bytes.data() + at, std::min<size_t>(bytes.size() - at, 65536), MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<size_t>(sent);
    }
}

YSmartPtr<YSocketPosix> wrap(int descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length);
    return YMake<YSocketPosix>(descriptor, &peer, length);
}

void BM_ChunkedThroughSourceStreamBuffer(benchmark::State& state)
{
    std::vector<uint8_t> buffer(65536);
    uint64_t decoded = 0;
    wire(); // made before the timing
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        // The socket buffers hold far less than the whole body, so sending has to run beside the
        // reading. On one thread, send would block with nobody draining the other end.
        std::thread writer(sendAll, pair[0]);
        YSmartPtr<YSocketPosix> socket = wrap(pair[1]);
        auto input = YSocketInputStream::streamWithSocket(socket);
        auto ahead = YMake<YSourceStreamBuffer>(input, 65536);
        auto chunked = YMake<YHTTPChunkedInputStream>(ahead);
        chunked->setTimeout(30);
        decoded = 0;
        for (;;) {
            uint64_t count = 0;
            const YResult result = chunked->read(buffer.data(), buffer.size(), &count);
            // Bytes read lead straight to the next read. An OK with no bytes, or an empty socket,
            // waits for more, and any other result ends the loop.
            if (result == kYResultOK && count > 0) {
                decoded += count;
                continue;
            }
            if (result != kYResultOK && result != kYResultSocketEmpty) break;
            if (chunked->waitForBytes(30) < 0) break;
        }
        // The writer must be done with pair[0] before it is closed, or the descriptor number could
        // be reused under it.
        writer.join();
        close(pair[0]);
        socket->close();
    }
    if (decoded != kBody) state.SkipWithError("the body did not decode whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBody));
}
// Wall time is measured because the work is shared with the writer thread, whose CPU time the
// default clock leaves out.
BENCHMARK(BM_ChunkedThroughSourceStreamBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceRawRecvLoop(benchmark::State& state)
{
    std::vector<uint8_t> buffer(65536);
    uint64_t received = 0;
    wire();
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        std::thread writer(sendAll, pair[0]);
        received = 0;
        // This counts the framing too, 67,141,637 bytes in all, while the rate below is reported
        // on kBody, so both benchmarks divide the same number by their time.
        while (received < wire().size()) {
            const ssize_t got = recv(pair[1], buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            received += static_cast<uint64_t>(got);
        }
        writer.join();
        close(pair[0]);
        close(pair[1]);
    }
    if (received != wire().size()) state.SkipWithError("the bytes did not all come");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBody));
}
BENCHMARK(BM_ReferenceRawRecvLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
