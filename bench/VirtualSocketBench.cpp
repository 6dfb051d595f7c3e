// Bulk transfer through one virtual socket: two dispatchers back to back over a socketpair, a
// writer thread sending through a socket output stream and the reader taking the bytes as they
// come; against the same transfer over the raw socketpair with blocking send and recv. The
// ratio of the two bytes-per-second figures is the measure (target: at least 0.3).

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// Moves 64 MiB per iteration from a writer thread to the benchmark's own thread, first through a
// connected pair of virtual sockets and then through a bare Unix socketpair. The virtual path puts
// a dispatcher on each end of a socketpair, opens one connection between the two dispatchers and
// reads and writes through socket streams. Set-up order matters: the dispatchers start first, then
// the left side listens, the right side connects and the left side accepts. Both runs report the
// same volume, so their rates divide directly.
constexpr uint64_t kVirtualBenchVolume = 64 * 1024 * 1024;
constexpr size_t kVirtualBenchChunk = 1024 * 1024;

YSmartPtr<YSocketPosix> virtualBenchWrap(int descriptor)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An address length that covers the family alone describes an unnamed Unix address, which is
    // what both ends of a socketpair have.
    return YMake<YSocketPosix>(descriptor, &address, sizeof(sa_family_t));
}

YSmartPtr<YSocketDispatcherVirtual> virtualBenchDispatcher(YSocket* link)
{
    // Both streams sit on the same link, so one descriptor carries the two directions of the
    // dispatcher's traffic.
    auto dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(YSocketInputStream::streamWithSocket(link),
                                                                     YSocketOutputStream::streamWithSocket(link));
    dispatcher->start();
    return dispatcher;
}

void BM_VirtualSocketBulk(benchmark::State& state)
{
    int descriptors[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors);
    auto leftLink = virtualBenchWrap(descriptors[0]);
    auto rightLink = virtualBenchWrap(descriptors[1]);
    auto left = virtualBenchDispatcher(leftLink);
    auto right = virtualBenchDispatcher(rightLink);
    auto listener = left->socketWithPort(0);
    listener->listen(1);
    YSmartPtr<YSocketVirtual> client = right->socket();
    // The connect is issued before the accept on this same thread, so its completion is awaited
    // separately, once the server side has been taken.
    client->connect(YSocketEndpoint::endpointWithIPv4(0, 0));
    YSmartPtr<YSocket> server;
    listener->acceptWithTimeout(&server, 10);
    client->waitForConnect(10);
    auto out = YSocketOutputStream::streamWithSocket(client);
    auto in = YSocketInputStream::streamWithSocket(server);
    std::vector<char> sent(kVirtualBenchChunk, 'v'), received(kVirtualBenchChunk);
    for (auto _ : state) {
        std::thread writer([&] {
            // 64 MiB in 1 MiB chunks makes 64 writes. A failed write ends the thread early and the
            // reader sees too few bytes.
            for (uint64_t done = 0; done < kVirtualBenchVolume; done += kVirtualBenchChunk)
                if (out->write(sent.data(), kVirtualBenchChunk) != 0) return;
        });
        uint64_t got = 0;
        while (got < kVirtualBenchVolume) {
            // The poll bounds the wait: if the writer gave up, the loop ends here and the short
            // total is reported below.
            if (server->pollReadWithTimeout(10) != 0) break;
            uint64_t count = 0;
            if (in->read(received.data(), received.size(), &count) != 0) break;
            got += count;
        }
        writer.join();
        if (got < kVirtualBenchVolume) state.SkipWithError("transfer ended early");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVirtualBenchVolume));
    left->cancel();
    right->cancel();
}
// Wall-clock time is the base of the rate, since the CPU time of this thread would leave out the
// work of the writer thread.
BENCHMARK(BM_VirtualSocketBulk)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same volume over the raw socketpair.
void BM_RawSocketpairBulk(benchmark::State& state)
{
    int descriptors[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors);
    std::vector<char> sent(kVirtualBenchChunk, 'r'), received(kVirtualBenchChunk);
    for (auto _ : state) {
        std::thread writer([&] {
            for (uint64_t done = 0; done < kVirtualBenchVolume;) {
                // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
                // would end the program. The count sent, not the count asked for, moves the loop
                // on.
                ssize_t count = send(descriptors[0], sent.data(), kVirtualBenchChunk, MSG_NOSIGNAL);
                if (count <= 0) return;
                done += uint64_t(count);
            }
        });
        uint64_t got = 0;
        while (got < kVirtualBenchVolume) {
            // A stream socket hands over whatever has arrived, up to 1 MiB, so the total is
            // gathered over as many calls as it takes; zero means the peer closed.
            ssize_t count = recv(descriptors[1], received.data(), received.size(), 0);
            if (count <= 0) break;
            got += uint64_t(count);
        }
        writer.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kVirtualBenchVolume));
    close(descriptors[0]);
    close(descriptors[1]);
}
BENCHMARK(BM_RawSocketpairBulk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
