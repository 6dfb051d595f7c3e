// Bytes through SSH to a local echo server and back, against OpenSSH's own client to the same
// sshd and destination: the local tunnel (YSSHSocketTunnel) against "ssh -L", and the channel
// streams of a direct-tcpip channel against "ssh -W". Each pair's bytes-per-second ratio is the
// measure. The sshd, its user and keys are made by the test support in a temporary folder.

#include "ZoduDideruz/SSH/SSHTestSession.h"
#include "ZoduDideruz/SSH/YSSHInputStream.h"
#include "ZoduDideruz/SSH/YSSHOutputStream.h"
#include "ZoduDideruz/SSH/YSSHSocketTunnel.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <memory>

using namespace halvane::test::ssh;

namespace {

constexpr uint64_t kVolume = 16 * 1024 * 1024;
constexpr size_t kChunk = 32768;

struct Peers {
    SSHServer server;
    std::unique_ptr<EchoServer> echo;
    bool ready = false;
};

// Started on first use; stopped when the program ends.
Peers& peers()
{
    static Peers shared;
    static bool started = [] {
        std::string failure = shared.server.start();
        shared.echo = std::make_unique<EchoServer>();
        shared.ready = failure.empty();
        if (!shared.ready) fprintf(stderr, "sshd: %s\n", failure.c_str());
        return true;
    }();
    (void)started;
    return shared;
}

int connectTo(int port)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Writes the volume into one descriptor while reading it back from another; false on a short read.
bool roundTrip(int writeTo, int readFrom)
{
    std::thread writer([writeTo] {
        std::vector<char> buffer(kChunk, 'e');
        for (uint64_t left = kVolume; left > 0;) {
            ssize_t sent = write(writeTo, buffer.data(), std::min<uint64_t>(left, kChunk));
            if (sent <= 0) return;
            left -= static_cast<uint64_t>(sent);
        }
    });
    std::vector<char> buffer(kChunk);
    uint64_t got = 0;
    while (got < kVolume) {
        ssize_t n = read(readFrom, buffer.data(), buffer.size());
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
    }
    writer.join();
    return got == kVolume;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kVolume));
}

void BM_Tunnel(benchmark::State& state)
{
    Peers& p = peers();
    if (!p.ready) return state.SkipWithError("no sshd");
    auto session = loggedInSession(p.server);
    int port = freeLoopbackPort();
    auto destination = YHostEndpoint::endpointWithHost(text("127.0.0.1").get(), p.echo->port());
    auto local = YSocketEndpoint::endpointWithString(text("127.0.0.1").get(), port);
    auto tunnel = YSSHSocketTunnel::tunnelWithSession(session.get(), destination.get(), local.get());
    if (!tunnel) return state.SkipWithError("no tunnel");
    tunnel->start();
    int client = connectTo(port);
    for (auto _ : state)
        if (!roundTrip(client, client)) return state.SkipWithError("short read");
    close(client);
    tunnel->stop();
    tunnel->thread()->join();
    finish(state);
}
BENCHMARK(BM_Tunnel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSSHForward(benchmark::State& state)
{
    Peers& p = peers();
    if (!p.ready) return state.SkipWithError("no sshd");
    int port = freeLoopbackPort();
    std::string command = "exec ssh " + p.server.clientOptions() +
                          " -N -o ExitOnForwardFailure=yes -L 127.0.0.1:" + std::to_string(port) +
                          ":127.0.0.1:" + std::to_string(p.echo->port()) + " " + SSHServer::kUser +
                          "@127.0.0.1";
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int client = -1;
    // The forward is up once its port accepts.
    for (int tries = 0; tries < 1000 && client < 0; ++tries) {
        client = connectTo(port);
        if (client < 0) usleep(10000);
    }
    if (client < 0) return state.SkipWithError("ssh -L did not start");
    for (auto _ : state)
        if (!roundTrip(client, client)) return state.SkipWithError("short read");
    close(client);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    finish(state);
}
BENCHMARK(BM_OpenSSHForward)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChannelStreams(benchmark::State& state)
{
    Peers& p = peers();
    if (!p.ready) return state.SkipWithError("no sshd");
    auto session = loggedInSession(p.server);
    YSmartPtr<YSSHChannel> channel;
    if (!session || openChannel(session.get(), p.echo->port(), &channel) != 0)
        return state.SkipWithError("no channel");
    auto input = channel->inputStream();
    auto output = channel->outputStream();
    std::vector<char> buffer(kChunk, 'c');
    for (auto _ : state) {
        std::thread writer([&] {
            for (uint64_t left = kVolume; left > 0; left -= kChunk)
                output->write(buffer.data(), kChunk);
        });
        std::vector<char> readBuffer(kChunk);
        uint64_t got = 0;
        while (got < kVolume) {
            uint64_t count = 0;
            YResult result = input->read(readBuffer.data(), readBuffer.size(), &count);
            if (result == kYResultSocketEmpty)
                result = input->waitForBytes(10);
            else
                got += count;
            if (result != 0) break;
        }
        writer.join();
        if (got != kVolume) return state.SkipWithError("short read");
    }
    finish(state);
}
BENCHMARK(BM_ChannelStreams)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSSHStdio(benchmark::State& state)
{
    Peers& p = peers();
    if (!p.ready) return state.SkipWithError("no sshd");
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return state.SkipWithError("no pipes");
    std::string command = "exec ssh " + p.server.clientOptions() +
                          " -W 127.0.0.1:" + std::to_string(p.echo->port()) + " " + SSHServer::kUser +
                          "@127.0.0.1";
    pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    for (auto _ : state)
        if (!roundTrip(toChild[1], fromChild[0])) return state.SkipWithError("short read");
    close(toChild[1]);
    close(fromChild[0]);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    finish(state);
}
BENCHMARK(BM_OpenSSHStdio)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
