#pragma once
// Test support: a gateway channel as one end of a socketpair, the other end written and read by
// the test with a time-out on every wait.

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace halvane::test::rdg {

class ChannelPair {
public:
    ChannelPair()
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        peer = ends[1];
        socket = YMake<YSocketPosix>(ends[0], nullptr, 0);
        input = YSocketInputStream::streamWithSocket(socket.get());
        output = YSocketOutputStream::streamWithSocket(socket.get());
        input->setTimeout(5.0);
    }
    ~ChannelPair() { closePeer(); }
    ChannelPair(const ChannelPair&) = delete;
    ChannelPair& operator=(const ChannelPair&) = delete;

    void send(const std::string& bytes) const
    {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void closePeer()
    {
        if (peer >= 0) ::close(peer);
        peer = -1;
    }
    // What the other side wrote until now (waiting up to the time-out for the first byte).
    std::string received(int timeoutMs = 2000) const
    {
        std::string all;
        pollfd p{peer, POLLIN, 0};
        while (poll(&p, 1, all.empty() ? timeoutMs : 0) == 1) {
            char buffer[65536];
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) break;
            all.append(buffer, size_t(got));
        }
        return all;
    }

    int peer = -1;
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
};

} // namespace halvane::test::rdg
