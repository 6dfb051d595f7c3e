#pragma once
// Helpers of the virtual-socket tests: links (a socketpair or loopback TCP) with a dispatcher
// at each end, the virtual endpoints, and a byte pattern that tells every connection and
// direction apart, written and checked through socket streams.

#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace halvane::test::sockets {

inline YSmartPtr<YSocketEndpoint> virtualPort(int32_t port)
{
    return YSocketEndpoint::endpointWithIPv4(0, port);
}

// The link's two ends as sockets of our own.
struct LinkEnds {
    YSmartPtr<YSocket> left;
    YSmartPtr<YSocket> right;
};

inline LinkEnds socketpairEnds()
{
    int descriptors[2] = {-1, -1};
    LinkEnds ends;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors) != 0) return ends;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ends.left = YMake<YSocketPosix>(descriptors[0], &address, sizeof(sa_family_t));
    ends.right = YMake<YSocketPosix>(descriptors[1], &address, sizeof(sa_family_t));
    return ends;
}

inline LinkEnds tcpEnds()
{
    StreamPair pair = loopbackPair();
    return LinkEnds{pair.client, pair.server};
}

inline YSmartPtr<YSocketDispatcherVirtual> dispatcherOver(YSocket* link)
{
    return YSocketDispatcherVirtual::dispatcherWithStreams(YSocketInputStream::streamWithSocket(link),
                                                           YSocketOutputStream::streamWithSocket(link));
}

// Two dispatchers back to back, both reading.
struct BackToBack {
    LinkEnds ends;
    YSmartPtr<YSocketDispatcherVirtual> left;
    YSmartPtr<YSocketDispatcherVirtual> right;

    explicit BackToBack(bool tcp) : ends(tcp ? tcpEnds() : socketpairEnds())
    {
        left = dispatcherOver(ends.left);
        right = dispatcherOver(ends.right);
        EXPECT_EQ(left->start(), 0);
        EXPECT_EQ(right->start(), 0);
    }
    ~BackToBack()
    {
        left->cancel();
        right->cancel();
    }
};

inline YSmartPtr<YSocketVirtual> virtualListener(YSocketDispatcherVirtual* dispatcher, int32_t port, int32_t backlog = 8)
{
    YSmartPtr<YSocketVirtual> listener = dispatcher->socketWithPort(uint16_t(port));
    if (!listener || listener->listen(backlog) != 0) return nullptr;
    return listener;
}

// A connection from `connecting` to the listener's port, accepted on the listening side: the
// request goes out (-101), the listener takes it, and the wait sees the accept.
struct VirtualPair {
    YSmartPtr<YSocket> client;
    YSmartPtr<YSocket> server;
};

inline VirtualPair virtualPair(YSocketDispatcherVirtual* connecting, YServerSocket* listener, int32_t port)
{
    VirtualPair pair;
    pair.client = connecting->socket();
    EXPECT_EQ(pair.client->connect(virtualPort(port)), kYResultSocketInProgress);
    EXPECT_EQ(listener->acceptWithTimeout(&pair.server, kBound), 0);
    EXPECT_EQ(pair.client->waitForConnect(kBound), 0);
    return pair;
}

inline uint8_t patternByte(uint64_t index, int seed)
{
    return uint8_t((index * 131 + (index >> 12) + uint64_t(seed) * 29) & 0xFF);
}

inline std::vector<uint8_t> pattern(uint64_t length, int seed, uint64_t offset = 0)
{
    std::vector<uint8_t> bytes(length);
    for (uint64_t i = 0; i < length; ++i) bytes[i] = patternByte(offset + i, seed);
    return bytes;
}

// Writes `length` bytes of the pattern through a socket output stream: its result.
inline YResult writePattern(YSocket* socket, uint64_t length, int seed)
{
    YSmartPtr<YSocketOutputStream> out = YSocketOutputStream::streamWithSocket(socket);
    out->setTimeout(kBound);
    constexpr uint64_t kPiece = 100000;
    for (uint64_t done = 0; done < length; done += kPiece) {
        const uint64_t piece = std::min(kPiece, length - done);
        std::vector<uint8_t> bytes = pattern(piece, seed, done);
        if (YResult result = out->write(bytes.data(), piece); result != 0) return result;
    }
    return 0;
}

// Reads `length` bytes through a socket input stream and compares them with the pattern: "" when
// all came and match, else what went wrong.
inline std::string readPattern(YSocket* socket, uint64_t length, int seed)
{
    YSmartPtr<YSocketInputStream> in = YSocketInputStream::streamWithSocket(socket);
    in->setTimeout(kBound);
    std::vector<uint8_t> buffer(77777);
    for (uint64_t done = 0; done < length;) {
        const uint64_t piece = std::min<uint64_t>(buffer.size(), length - done);
        uint64_t got = 0;
        if (YResult result = in->readFully(buffer.data(), piece, &got); result != 0)
            return "read " + std::to_string(result) + " after " + std::to_string(done + got);
        for (uint64_t i = 0; i < piece; ++i)
            if (buffer[i] != patternByte(done + i, seed)) return "byte " + std::to_string(done + i) + " differs";
        done += piece;
    }
    return "";
}

} // namespace halvane::test::sockets

namespace halvane::test::sockets {

// One dispatcher (reading) over one end of a socketpair; the test speaks the other end itself,
// frame by frame, as the peer.
struct RawVirtualPeer {
    YSmartPtr<YSocket> ours;
    int raw = -1;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher;

    explicit RawVirtualPeer(bool start = true)
    {
        int descriptors[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ours = YMake<YSocketPosix>(descriptors[0], &address, sizeof(sa_family_t));
        raw = descriptors[1];
        dispatcher = dispatcherOver(ours);
        if (start) EXPECT_EQ(dispatcher->start(), 0);
    }
    ~RawVirtualPeer()
    {
        dispatcher->cancel();
        closeRaw();
    }
    void closeRaw()
    {
        if (raw >= 0) ::close(raw);
        raw = -1;
    }
    void send(const std::string& bytes) const
    {
        EXPECT_EQ(::send(raw, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void sendFrame(int type, int number, const std::string& payload = "") const
    {
        send(frame(type, number, payload));
    }
    static std::string frame(int type, int number, const std::string& payload = "")
    {
        std::string bytes = {char(type), char(number & 0xFF), char(number >> 8), char(payload.size() & 0xFF),
                             char(payload.size() >> 8)};
        return bytes + payload;
    }
    // The next frame whole (header and payload), or what came before the time-out.
    std::string readFrame(double seconds = kBound) const
    {
        std::string header = readRaw(raw, 5, seconds);
        if (header.size() < 5) return header;
        const size_t length = uint8_t(header[3]) | (uint8_t(header[4]) << 8);
        return header + (length ? readRaw(raw, length, seconds) : "");
    }
    // A connection the peer opens under the number to the port, accepted by the listener.
    YSmartPtr<YSocket> acceptFromPeer(YServerSocket* listener, int number, int port = 1) const
    {
        sendFrame(0, number, std::string{char(port & 0xFF), char(port >> 8)});
        YSmartPtr<YSocket> accepted;
        EXPECT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
        EXPECT_EQ(readFrame(), frame(1, number));
        return accepted;
    }
};

} // namespace halvane::test::sockets
