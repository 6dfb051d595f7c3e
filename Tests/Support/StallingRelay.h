#pragma once
// A TCP relay on 127.0.0.1 between a session and its server that the test controls: it forwards
// both ways until told to stall, and then keeps both sockets open while it forwards nothing,
// as a relay, a pulled cable or a suspended laptop does. Connections made after a stall are
// forwarded again (a session's reconnect gets through); resume forwards the stalled ones again.
// A stall may also be armed to come after so many more bytes from the server (half way through
// a large update).

#include <cstdint>
#include <memory>

namespace halvane::test {

class StallingRelay {
public:
    StallingRelay();
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    // Listens on a free loopback port and forwards each connection to `targetPort` on
    // 127.0.0.1. False when it cannot listen.
    bool start(int targetPort);
    int port() const;

    // Every connection open now forwards nothing from now on, either way.
    void stall();
    // The connections open now stall once `bytes` more bytes came from the server (those bytes
    // still reach the session).
    void stallAfterServerBytes(uint64_t bytes);
    // Connections accepted from now on stall once `bytes` bytes came from their server (a stall
    // during the handshake).
    void stallNewAfterServerBytes(uint64_t bytes);
    // The stalled connections forward again.
    void resume();

    // Bytes forwarded from the server so far, on all connections.
    uint64_t serverBytes() const;
    // Connections accepted so far.
    int connections() const;
    // Whether a stall armed by stallAfterServerBytes has come.
    bool stalledAfterBytes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace halvane::test
