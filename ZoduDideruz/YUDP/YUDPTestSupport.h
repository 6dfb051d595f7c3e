#pragma once
// Helpers of the YUDP socket tests: a raw datagram peer that speaks the packets by hand (for
// replies our own socket would not send) and blocking stream transfers over socket streams.

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"
#include "ZoduDideruz/YUDP/YUDPTestBytes.h"

#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace halvane::test::yudp {

// The path of one of the Python peers of the YUDP tests (the relay and the fixture).
inline std::string peerScript(const char* name)
{
    return (sourceFolder(__FILE__) / "../../Tests/YUDPRelay" / name).string();
}

// A bare datagram socket on 127.0.0.1 that sends and receives YUDP packets built by the test.
class RawPeer {
public:
    RawPeer() : socket_(YSocketPosix::datagramSocketBoundTo(sockets::loopbackEndpoint(0))) {}

    YSmartPtr<YSocketEndpoint> endpoint() const { return sockets::loopbackEndpoint(int32_t(socket_->localEndpoint()->port())); }
    YSocketPosix* socket() const { return socket_; }

    void sendBytes(const std::vector<uint8_t>& bytes, const YSocketEndpoint* to)
    {
        uint64_t count = 0;
        ASSERT_EQ(socket_->sendTo(bytes.data(), bytes.size(), &count, to), 0);
    }
    void send(const YUDPPacket& packet, const YSocketEndpoint* to)
    {
        uint8_t wire[kYUDPMaximumDatagramSize];
        size_t length = 0;
        ASSERT_EQ(YUDPPacket::serialize(packet, wire, sizeof wire, &length), 0);
        sendBytes(std::vector<uint8_t>(wire, wire + length), to);
    }
    // The next datagram that parses, waiting at most `seconds`; false when none came. The
    // sender's endpoint goes to `from`.
    bool receive(YUDPPacket* packet, double seconds = sockets::kBound)
    {
        for (;;) {
            if (socket_->pollReadWithTimeout(seconds) != kYResultOK) return false;
            uint8_t wire[2048];
            uint64_t count = 0;
            if (socket_->receiveFrom(wire, sizeof wire, &count, &from_) != kYResultOK) continue;
            if (YUDPPacket::parse(packet, wire, count, kYUDPPayloadCapacity) == kYResultOK) return true;
        }
    }
    // The next packet of the type, passing over the others.
    bool receiveType(uint8_t type, YUDPPacket* packet, double seconds = sockets::kBound)
    {
        while (receive(packet, seconds))
            if (packet->type == type) return true;
        return false;
    }
    // Whether a datagram is waiting now.
    bool pending() { return socket_->pollReadWithTimeout(0) == kYResultOK; }
    YSmartPtr<YSocketEndpoint> from() const { return from_; }

private:
    YSmartPtr<YSocketPosix> socket_;
    YSmartPtr<YSocketEndpoint> from_;
};

inline YUDPPacket controlPacket(uint8_t type, uint32_t window = kYUDPConnectWindow)
{
    YUDPPacket packet;
    packet.type = type;
    std::memcpy(packet.signature, kYUDPSignature, sizeof kYUDPSignature);
    packet.receiveWindow = window;
    return packet;
}

} // namespace halvane::test::yudp

namespace halvane::test::yudp {

// Datagrams written byte by byte from the wire tables, independent of YUDPPacket::serialize.
inline void putBig16(std::vector<uint8_t>* out, uint16_t value)
{
    out->push_back(uint8_t(value >> 8));
    out->push_back(uint8_t(value));
}
inline void putBig32(std::vector<uint8_t>* out, uint32_t value)
{
    putBig16(out, uint16_t(value >> 16));
    putBig16(out, uint16_t(value));
}
// Types 0 and 1 (16 bytes with the window) or 2 and 5 (12 bytes).
inline std::vector<uint8_t> controlBytes(uint8_t type, uint16_t attempt = 0)
{
    std::vector<uint8_t> out{type, 'Y', 'U', 'D', 'P', '1', '0', '2', 0};
    putBig16(&out, attempt);
    out.push_back(0);
    if (type <= 1) putBig32(&out, 1048576);
    return out;
}
inline std::vector<uint8_t> ackBytes(uint16_t cumulative, uint16_t echo, uint32_t window,
                                     const std::vector<uint16_t>& rangeValues = {})
{
    std::vector<uint8_t> out{4};
    putBig16(&out, cumulative);
    putBig16(&out, echo);
    putBig32(&out, 0); // arrival time
    putBig32(&out, 0); // send time
    putBig32(&out, window);
    for (uint16_t value : rangeValues)
        putBig16(&out, value);
    return out;
}
inline std::vector<uint8_t> dataBytes(uint16_t sequence, uint16_t transmission, uint8_t channel, const std::string& payload)
{
    std::vector<uint8_t> out{3};
    putBig16(&out, sequence);
    putBig16(&out, transmission);
    out.push_back(channel);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace halvane::test::yudp
