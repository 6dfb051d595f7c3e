/*
 * Checks the magic packet's bytes and then its delivery, using real UDP sockets on the loopback
 * interface. A Receiver is bound before wake() runs, so the datagrams wait in its socket buffer
 * and can be read on the same thread once wake() has returned. The port the system gave the
 * receiver is passed to setPort(), which keeps the tests off the fixed port 9.
 */
#include "ZoduDideruz/NetScanner/YWakeOnLAN.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// All six bytes differ, so a swapped or shifted byte shows up in the comparison.
const uint8_t kMAC[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

Bytes bytesOf(const YData* data)
{
    const uint8_t* at = static_cast<const uint8_t*>(data->bytes());
    return Bytes(at, at + data->length());
}

// Six 0xFF bytes, then the address 16 times.
Bytes expectedPacket(const Bytes& mac)
{
    // Built from literal counts and not from the class's constants, so a changed constant there
    // makes the tests fail.
    Bytes packet(6, 0xFF);
    for (int i = 0; i < 16; ++i)
        packet.insert(packet.end(), mac.begin(), mac.end());
    return packet;
}

TEST(YWakeOnLAN, MagicPacketRepeatsTheAddressSixteenTimesAfterTheSyncBytes)
{
    YSmartPtr<YWakeOnLAN> wol = YWakeOnLAN::create();
    YSmartPtr<YMutableData> packet = wol->magicPacket(YData::dataWithBytes(kMAC, 6).get());
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->length(), 102u);
    EXPECT_EQ(bytesOf(packet.get()), expectedPacket(Bytes(kMAC, kMAC + 6)));
    // Whatever the address's length.
    const Bytes odd = {0xAB, 0xCD, 0xEF};
    EXPECT_EQ(bytesOf(wol->magicPacket(YData::dataWithBytes(odd.data(), odd.size())).get()),
              expectedPacket(odd));
    EXPECT_EQ(bytesOf(wol->magicPacket(nullptr).get()), Bytes(6, 0xFF));
}

// A datagram socket on the loopback address of the family, with its port.
struct Receiver {
    explicit Receiver(YSocketAddress* address)
    {
        socket = YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithAddress(address, 0).get());
        // The socket is bound with port 0, so the port the system picked has to be read back from
        // it.
        if (socket) port = static_cast<int32_t>(socket->localEndpoint()->port());
    }

    // Every datagram that arrives, until none comes for a while.
    std::vector<Bytes> datagrams()
    {
        std::vector<Bytes> all;
        // Waits up to 5 seconds for each of the ten expected datagrams, then only 0.2 seconds more
        // to notice an eleventh. A run that loses one therefore ends after 5 seconds with a short
        // list.
        while (socket->pollReadWithTimeout(all.size() < YWakeOnLAN::kSendCount ? 5.0 : 0.2) == kYResultOK) {
            // Far larger than the 102 bytes expected, so a packet that is too long would be seen
            // and not cut to fit.
            Bytes buffer(2048);
            uint64_t count = 0;
            if (socket->receiveFrom(buffer.data(), buffer.size(), &count, nullptr) != kYResultOK) break;
            buffer.resize(count);
            all.push_back(buffer);
        }
        return all;
    }

    YSmartPtr<YSocketPosix> socket;
    int32_t port = 0;
};

void expectTenMagicPackets(Receiver& receiver)
{
    std::vector<Bytes> got = receiver.datagrams();
    // A failed ASSERT leaves this helper only; the calling test goes on with its next address.
    ASSERT_EQ(got.size(), 10u);
    for (const Bytes& datagram : got)
        EXPECT_EQ(datagram, expectedPacket(Bytes(kMAC, kMAC + 6)));
}

TEST(YWakeOnLAN, WakeSendsTenPacketsToTheDestination)
{
    // The IPv6 loopback address ::1.
    const uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // The IPv4 address is passed in network byte order, hence the htonl.
    YSmartPtr<YSocketAddress> addresses[] = {YSocketAddress::addressWithIPv4(htonl(INADDR_LOOPBACK)),
                                             YSocketAddress::addressWithIPv6(loopback6)};
    for (const YSmartPtr<YSocketAddress>& address : addresses) {
        // Adds the address family to failure messages, since both rounds run the same checks.
        SCOPED_TRACE(address->family());
        Receiver receiver(address.get());
        ASSERT_TRUE(receiver.socket);
        YSmartPtr<YWakeOnLAN> wol = YWakeOnLAN::create();
        wol->setPort(receiver.port);
        EXPECT_EQ(wol->wake(YData::dataWithBytes(kMAC, 6).get(), address.get()), kYResultOK);
        expectTenMagicPackets(receiver);
    }
}

TEST(YWakeOnLAN, WithoutAUsableDestinationThePacketsGoToTheBroadcastAddress)
{
    // The broadcast address is moved to loopback: tests never broadcast on a real network.
    YSmartPtr<YSocketAddress> loopback = YSocketAddress::addressWithIPv4(htonl(INADDR_LOOPBACK));
    // A Unix path is an address of a family that cannot be woken. It serves only as an argument,
    // and nothing is created at that path.
    YSmartPtr<YSocketAddress> local =
        YSocketAddress::addressWithUnixPath(YString::stringWithUTF8String("/tmp/x").get());
    for (YSocketAddress* destination : {static_cast<YSocketAddress*>(nullptr), local.get()}) {
        Receiver receiver(loopback.get());
        ASSERT_TRUE(receiver.socket);
        YSmartPtr<YWakeOnLAN> wol = YWakeOnLAN::create();
        wol->setBroadcastAddress(loopback.get());
        wol->setPort(receiver.port);
        EXPECT_EQ(wol->wake(YData::dataWithBytes(kMAC, 6).get(), destination), kYResultOK);
        expectTenMagicPackets(receiver);
    }
}

} // namespace
