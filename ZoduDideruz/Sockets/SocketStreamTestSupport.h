#pragma once
// Helpers of the socket-stream tests: loopback TCP pairs made through our own listener, a run
// loop of the test's own, and a raw reader that collects what a peer sent.

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace halvane::test::sockets {

inline constexpr double kBound = 30.0; // bound of every wait that should succeed

inline YSmartPtr<YSocketEndpoint> loopbackEndpoint(int32_t port)
{
    return YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
}

// A listening socket on 127.0.0.1 with a port chosen by the system.
inline YSmartPtr<YSocketPosix> loopbackListener(int32_t* outPort, int32_t backlog = 8)
{
    YSmartPtr<YSocketPosix> listener = YSocketPosix::serverSocketForEndpoint(loopbackEndpoint(0));
    if (!listener || listener->listen(backlog) != 0) return nullptr;
    if (outPort) *outPort = static_cast<int32_t>(listener->localEndpoint()->port());
    return listener;
}

struct StreamPair {
    YSmartPtr<YSocketPosix> client;
    YSmartPtr<YSocket> server;
};

inline StreamPair loopbackPair()
{
    int32_t port = 0;
    YSmartPtr<YSocketPosix> listener = loopbackListener(&port);
    StreamPair pair;
    if (!listener) return pair;
    pair.client = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    EXPECT_EQ(pair.client->connectWithTimeout(loopbackEndpoint(port), kBound), 0);
    EXPECT_EQ(listener->acceptWithTimeout(&pair.server, kBound), 0);
    return pair;
}

// Reads from a descriptor until `count` bytes came, the peer ended or `seconds` passed without
// any byte.
inline std::string readRaw(int descriptor, size_t count, double seconds = kBound)
{
    std::string out;
    char buffer[65536];
    while (out.size() < count) {
        pollfd entry{descriptor, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(seconds * 1000)) <= 0) break;
        ssize_t got = ::recv(descriptor, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (got <= 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

inline std::string patternBytes(size_t count, unsigned seed = 7)
{
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
    return out;
}

} // namespace halvane::test::sockets
