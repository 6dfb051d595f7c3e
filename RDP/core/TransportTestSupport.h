/*
 * Joins a transport to a local socket pair, so that a test can play the peer without a network. A
 * test sends raw bytes, calls check to let the transport read them, and then looks at what collect
 * stored or counted. The transport holds a pointer to the fixture for that callback, so the
 * fixture has to stay at one address while the transport lives.
 */
#pragma once
// Test support: a transport whose streams are one end of a socketpair; the test writes the
// peer's bytes to the other end and collects the PDUs the receive callback is handed.

#include "RDP/core/RdpTransport.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace halvane::test::rdp {

class SocketPairTransport {
public:
    SocketPairTransport()
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        peer = ends[1];
        socket = YMake<YSocketPosix>(ends[0], nullptr, 0);
        transport = rdp_transport_create(nullptr);
        transport->input = YSocketInputStream::streamWithSocket(socket.get());
        transport->output = YSocketOutputStream::streamWithSocket(socket.get());
        transport->receiveCallback = &SocketPairTransport::collect;
        transport->receiveExtra = this;
        // Without this, a check with no bytes waiting could block the test, as the same thread
        // plays the peer.
        rdp_transport_set_blocking(transport, false);
    }
    ~SocketPairTransport()
    {
        // The transport goes first; the socket member is released after this body has run.
        rdp_transport_destroy(transport);
        closePeer();
    }
    SocketPairTransport(const SocketPairTransport&) = delete;
    SocketPairTransport& operator=(const SocketPairTransport&) = delete;

    void send(const std::string& bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed end into a failed assertion instead of a SIGPIPE
        // that ends the process.
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void closePeer()
    {
        if (peer >= 0) ::close(peer);
        // Resetting to -1 lets a test close the peer early and the destructor call this again
        // harmlessly.
        peer = -1;
    }
    int32_t check(bool* arrived = nullptr) { return transport_check_fds(&transport, arrived); }

    static int32_t collect(rdpTransport*, wStream* pdu, void* extra)
    {
        auto* self = static_cast<SocketPairTransport*>(extra);
        if (self->recordPdus)
            self->delivered.emplace_back(reinterpret_cast<const char*>(pdu->data), ws_length(pdu));
        ++self->deliveries;
        return self->callbackResult;
    }

    int peer = -1;
    YSmartPtr<YSocketPosix> socket;
    rdpTransport* transport = nullptr;
    std::vector<std::string> delivered;
    uint64_t deliveries = 0;
    // When false, PDUs are counted but their bytes are not kept.
    bool recordPdus = true;
    // Handed back to the transport for each PDU, so a test can choose the callback's answer.
    int32_t callbackResult = 0;
};

} // namespace halvane::test::rdp
