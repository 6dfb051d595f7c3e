/*
 * Relays TCP connections through one worker thread, which polls a wake pipe, the listener and both
 * ends of the pairs that are not stalled. While it runs, the test's thread touches none of the
 * sockets: it changes flags and byte budgets under the mutex and writes to the pipe when the loop
 * should look again. start() has to succeed before anything is relayed, and the destructor joins
 * the worker before it closes the descriptors.
 */
#include "Tests/Support/StallingRelay.h"

#include "Tests/Support/LoopbackPort.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halvane::test {

namespace {

constexpr int64_t kNoBudget = -1;

// Only the worker adds and erases pairs, so it may read the two descriptors without the lock;
// stalled and serverBudget are shared with the test's thread and need it.
struct Pair {
    int client = -1;
    int server = -1;
    bool stalled = false;
    // Bytes from the server still forwarded before the pair stalls; kNoBudget for no limit.
    int64_t serverBudget = kNoBudget;
};

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Repeats send() because a stream socket may take only part of the data. MSG_NOSIGNAL turns a
// write to a closed peer into an error return instead of SIGPIPE, so it ends one pair and not the
// process.
bool writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t put = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        length -= size_t(put);
    }
    return true;
}

} // namespace

struct StallingRelay::State {
    int listener = -1;
    int port = 0;
    int targetPort = 0;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<Pair> pairs;
    uint64_t serverBytes = 0;
    int connections = 0;
    bool stalledAfterBytes = false;
    // Copied into each pair accepted later. It stays set after such a pair stalls, so the
    // connections that follow stall as well.
    int64_t newBudget = kNoBudget;

    void poke() const
    {
        const char byte = 1;
        (void)!::write(wake[1], &byte, 1);
    }
    void accept();
    // Forwards what one side has; false when the pair is over.
    bool forward(Pair& pair, bool fromServer);
    void run();
};

void StallingRelay::State::accept()
{
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = loopback(targetPort);
    // The client is already accepted by now, so a target that refuses shows to it as a connection
    // closed at once, and connections() does not count it.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    Pair pair;
    pair.client = client;
    pair.server = server;
    pair.serverBudget = newBudget;
    pairs.push_back(pair);
    ++connections;
}

bool StallingRelay::State::forward(Pair& pair, bool fromServer)
{
    char buffer[65536];
    size_t want = sizeof buffer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked again here because a stall may be set after poll() collected its events; the
        // data then stays unread in the socket until resume().
        if (pair.stalled) return true;
        // Never reading past the budget puts the stall on the exact byte. With 100000 armed, a
        // full read of 65536 leaves 34464, and the next read asks for no more than that.
        if (fromServer && pair.serverBudget >= 0) want = std::min<size_t>(want, size_t(pair.serverBudget));
    }
    const ssize_t got = ::recv(fromServer ? pair.server : pair.client, buffer, want, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    if (!writeAll(fromServer ? pair.client : pair.server, buffer, size_t(got))) return false;
    if (!fromServer) return true;
    // The lock is not held during recv() and send(), so a slow peer does not block the test's
    // calls. Counting after the write means serverBytes() covers only bytes already handed to the
    // client's socket.
    std::lock_guard<std::mutex> lock(mutex);
    serverBytes += uint64_t(got);
    if (pair.serverBudget >= 0) {
        pair.serverBudget -= got;
        if (pair.serverBudget == 0) {
            pair.stalled = true;
            // Cleared so that the pair forwards without limit after resume(). A budget left at 0
            // would ask recv() for zero bytes, and its result 0 would read as the end of the
            // connection.
            pair.serverBudget = kNoBudget;
            stalledAfterBytes = true;
        }
    }
    return true;
}

void StallingRelay::State::run()
{
    while (!stopping.load()) {
        std::vector<pollfd> fds = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        std::vector<size_t> owners;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (size_t i = 0; i < pairs.size(); ++i) {
                // Unread data keeps a socket readable, so polling a stalled pair would make the
                // loop spin.
                if (pairs[i].stalled) continue;
                fds.push_back({pairs[i].client, POLLIN, 0});
                fds.push_back({pairs[i].server, POLLIN, 0});
                // owners[k] is the pair behind fds[2 + 2k] (client) and fds[3 + 2k] (server). With
                // pair 0 stalled, owners[0] is 1 and its sockets sit at 2 and 3.
                owners.push_back(i);
            }
        }
        if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
        if (fds[0].revents) {
            char drained[64];
            (void)!::read(wake[0], drained, sizeof drained);
        }
        if (fds[1].revents & POLLIN) accept();
        std::vector<size_t> over;
        for (size_t k = 0; k < owners.size(); ++k) {
            Pair& pair = pairs[owners[k]];
            // Any event leads to a read, not just POLLIN: a hang-up or an error then comes back
            // from recv() as 0 or a failure and ends the pair.
            const bool ok = (!(fds[2 + 2 * k].revents) || forward(pair, false)) &&
                            (!(fds[3 + 2 * k].revents) || forward(pair, true));
            if (!ok) over.push_back(owners[k]);
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Goes backwards because erasing moves later pairs down: with 1 and 3 over, erasing 1
        // first would leave index 3 naming another pair.
        for (auto it = over.rbegin(); it != over.rend(); ++it) {
            ::close(pairs[*it].client);
            ::close(pairs[*it].server);
            pairs.erase(pairs.begin() + long(*it));
        }
    }
}

StallingRelay::StallingRelay() : state_(std::make_unique<State>()) {}

StallingRelay::~StallingRelay()
{
    state_->stopping = true;
    if (state_->wake[1] >= 0) state_->poke();
    if (state_->thread.joinable()) state_->thread.join();
    for (const Pair& pair : state_->pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    for (int fd : {state_->listener, state_->wake[0], state_->wake[1]})
        if (fd >= 0) ::close(fd);
}

bool StallingRelay::start(int targetPort)
{
    State& s = *state_;
    s.targetPort = targetPort;
    // Non-blocking, so poke() cannot hang on a full pipe; the bytes already in it wake the loop
    // anyway.
    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    s.port = freeLoopbackPort();
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(s.port);
    if (s.listener < 0 ||
        ::bind(s.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listener, 16) != 0)
        return false;
    // Started last, since the worker reads listener and targetPort without the lock. The reference
    // stays valid because the destructor joins the thread before the State goes.
    s.thread = std::thread([&s] { s.run(); });
    return true;
}

int StallingRelay::port() const
{
    return state_->port;
}

void StallingRelay::stall()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (Pair& pair : state_->pairs)
            pair.stalled = true;
    }
    state_->poke();
}

void StallingRelay::stallAfterServerBytes(uint64_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stalledAfterBytes = false;
        for (Pair& pair : state_->pairs)
            pair.serverBudget = int64_t(bytes);
    }
    state_->poke();
}

void StallingRelay::stallNewAfterServerBytes(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stalledAfterBytes = false;
    state_->newBudget = int64_t(bytes);
}

void StallingRelay::resume()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (Pair& pair : state_->pairs)
            pair.stalled = false;
    }
    state_->poke();
}

uint64_t StallingRelay::serverBytes() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->serverBytes;
}

int StallingRelay::connections() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->connections;
}

bool StallingRelay::stalledAfterBytes() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stalledAfterBytes;
}

} // namespace halvane::test
