// TCP loopback throughput through YSocket's sendTo and receiveFrom with their waits, against a
// raw blocking send/recv loop on the same kind of connected pair; UDP datagrams per second
// (send, wait, receive) against raw sendto/recvfrom.

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

using halvane::bench::rawTCPPair;

namespace {

constexpr uint64_t kChunk = 64 * 1024;
constexpr double kWait = 10.0;

void BM_TCPLoopbackYSocket(benchmark::State& state)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    auto client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    client->connectWithTimeout(YSocketEndpoint::endpointWithSockaddr(&address, sizeof address), kWait);
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    int accepted = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    auto server = YMake<YSocketPosix>(accepted, &peer, peerLength);
    close(listener);

    std::thread reader([&] {
        std::vector<char> buffer(kChunk);
        for (;;) {
            uint64_t count = 0;
            YResult result = server->receiveFrom(buffer.data(), buffer.size(), &count, nullptr);
            if (result == kYResultSocketEmpty) result = server->pollReadWithTimeout(kWait);
            if (result != 0 && result != kYResultSocketEmpty) break;
        }
    });
    std::vector<char> chunk(kChunk, 'x');
    for (auto _ : state) {
        uint64_t sent = 0;
        while (sent < kChunk) {
            uint64_t count = 0;
            YResult result = client->sendTo(chunk.data() + sent, kChunk - sent, &count, nullptr);
            sent += count;
            if (result == kYResultSocketInProgress) result = client->pollWriteWithTimeout(kWait);
            if (result != 0) {
                state.SkipWithError("send failed");
                break;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
    client->close();
    reader.join();
}
BENCHMARK(BM_TCPLoopbackYSocket)->UseRealTime();

void BM_TCPLoopbackRaw(benchmark::State& state)
{
    int client, server;
    rawTCPPair(&client, &server);
    std::thread reader([&] {
        std::vector<char> buffer(kChunk);
        while (recv(server, buffer.data(), buffer.size(), 0) > 0) {
        }
    });
    std::vector<char> chunk(kChunk, 'x');
    for (auto _ : state) {
        uint64_t sent = 0;
        while (sent < kChunk) {
            ssize_t count = send(client, chunk.data() + sent, kChunk - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                state.SkipWithError("send failed");
                break;
            }
            sent += static_cast<uint64_t>(count);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
    shutdown(client, SHUT_RDWR);
    close(client);
    reader.join();
    close(server);
}
BENCHMARK(BM_TCPLoopbackRaw)->UseRealTime();

void BM_UDPDatagramYSocket(benchmark::State& state)
{
    auto any = YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), 0);
    auto receiver = YSocketPosix::datagramSocketBoundTo(any);
    auto sender = YSocketPosix::datagramSocketBoundTo(any);
    YSmartPtr<YSocketEndpoint> target = receiver->localEndpoint();
    YSmartPtr<YSocketEndpoint> from =
        YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("0.0.0.0"), 0);
    char datagram[512] = {};
    char buffer[2048];
    for (auto _ : state) {
        uint64_t count = 0;
        YResult result = sender->sendTo(datagram, sizeof datagram, &count, target);
        // The usual pattern: one attempt, and a wait only when nothing is there yet.
        if (result == 0) result = receiver->receiveFrom(buffer, sizeof buffer, &count, &from);
        if (result == kYResultSocketEmpty && receiver->pollReadWithTimeout(kWait) == 0)
            result = receiver->receiveFrom(buffer, sizeof buffer, &count, &from);
        if (result != 0) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_UDPDatagramYSocket);

void BM_UDPDatagramRaw(benchmark::State& state)
{
    int receiver = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
    char datagram[512] = {};
    char buffer[2048];
    for (auto _ : state) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        if (sendto(sender, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                   sizeof address) < 0 ||
            recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) <
                0) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    close(receiver);
    close(sender);
}
BENCHMARK(BM_UDPDatagramRaw);

} // namespace
