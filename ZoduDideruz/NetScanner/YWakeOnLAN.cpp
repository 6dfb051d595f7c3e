/*
 * Builds a magic packet and sends it repeatedly from a short-lived UDP socket. wake() first
 * settles the target, then prepares endpoint and packet, and opens the socket only when both
 * exist, so bad arguments cost no socket. The socket's family follows the target's, and the
 * broadcast address and port kept in the object fill in what the caller leaves open.
 */
#include "ZoduDideruz/NetScanner/YWakeOnLAN.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <ctime>

const YClassName YWakeOnLAN::kClassName = "YWakeOnLAN";

namespace {

constexpr int kRepeatCount = 16;

void pauseBetweenSends()
{
    timespec pause{0, 10 * 1000 * 1000};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into pause, so
    // the loop sleeps only for the rest.
    while (nanosleep(&pause, &pause) != 0) {
    }
}

} // namespace

YSmartPtr<YWakeOnLAN> YWakeOnLAN::create()
{
    return YMake<YWakeOnLAN>();
}

// With all bits set the address reads the same in either byte order, so no conversion is needed.
YWakeOnLAN::YWakeOnLAN() : broadcastAddress_(YSocketAddress::addressWithIPv4(0xFFFFFFFFu)) {}

void* YWakeOnLAN::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YWakeOnLAN::setBroadcastAddress(const YSocketAddress* address)
{
    // Null is accepted and removes the fallback: wake() without a usable destination then returns
    // kYResultInvalidArguments.
    broadcastAddress_ = address ? const_cast<YSocketAddress*>(address) : nullptr;
}

YSmartPtr<YMutableData> YWakeOnLAN::magicPacket(const YData* macAddress)
{
    static const uint8_t kSync[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    YSmartPtr<YMutableData> packet = YMutableData::dataWithBytes(kSync, sizeof kSync);
    if (!packet) return nullptr;
    // The length is not checked against 6: three bytes give 6 + 16 * 3 = 54 bytes in all.
    if (macAddress && macAddress->length() > 0)
        for (int i = 0; i < kRepeatCount; ++i)
            if (packet->appendBytes(macAddress->bytes(), macAddress->length()) < 0) return nullptr;
    return packet;
}

YResult YWakeOnLAN::wake(const YData* macAddress, const YSocketAddress* destination)
{
    const YSocketAddress* target = destination;
    // A destination that is neither IPv4 nor IPv6, such as a Unix path, is treated like a missing
    // one.
    if (!target || (target->family() != kYSocketFamilyIPv4 && target->family() != kYSocketFamilyIPv6))
        target = broadcastAddress_.get();
    if (!target) return kYResultInvalidArguments;
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithAddress(target, port_);
    YSmartPtr<YMutableData> packet = magicPacket(macAddress);
    if (!endpoint || !packet) return kYResultInvalidArguments;

    const YSocketFamily family = target->family();
    YSmartPtr<YSocketAddress> any =
        family == kYSocketFamilyIPv6 ? YSocketAddress::anyIPv6() : YSocketAddress::anyIPv4();
    // Port 0 lets the system choose the local port; only the destination port matters.
    YSmartPtr<YSocketPosix> socket =
        YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithAddress(any.get(), 0).get());
    if (!socket) return kYResultFail;
    // Linux refuses to send to a broadcast address until the socket has this option, so it must be
    // set before the first send.
    if (YResult result = socket->setBroadcast(1); result < 0) return result;

    YResult result = kYResultOK;
    for (int i = 0; i < kSendCount; ++i) {
        uint64_t sent = 0;
        result = socket->sendTo(packet->bytes(), packet->length(), &sent, endpoint.get());
        pauseBetweenSends();
    }
    socket->close();
    return result;
}
