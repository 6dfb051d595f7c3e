/*
 * Sends ICMP echo requests and reports who answered, over one socket opened in the constructor.
 * sendEcho builds a fresh packet through echoRequest, which calls checksum once the other fields
 * are in place; receiveReply reads one message and hands back its source address. Nothing links a
 * reply to a particular request, so that is the caller's task.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YICMPQueryLinux.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <cstring>
#include <sys/time.h>
#include <unistd.h>

const YClassName YICMPQueryLinux::kClassName = "YICMPQueryLinux";

namespace {

constexpr const char* kYICMPQueryLinuxTag = "YICMPQueryLinux";

void putBigEndian(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = static_cast<uint8_t>(value);
}

} // namespace

YICMPQueryLinux::YICMPQueryLinux()
{
    // A negative descriptor counts as failure too, so a non-null socket_ had a descriptor;
    // sendEcho and receiveReply return kYResultNotReady without one.
    YSmartPtr<YSocketPosix> socket = YSocketPosix::socketWithFamily(kYSocketFamilyIPv4, kYSocketKindICMP);
    if (socket && socket->descriptor() >= 0)
        socket_ = socket;
    else
        YLog(kYICMPQueryLinuxTag, this, kYLogLevelInfo, "no ICMP datagram socket (net.ipv4.ping_group_range)");
}

void* YICMPQueryLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint16_t YICMPQueryLinux::checksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(bytes[i]) << 8 | bytes[i + 1];
    if (length % 2) sum += static_cast<uint32_t>(bytes[length - 1]) << 8;
    // One fold can carry again: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> YICMPQueryLinux::echoRequest(uint16_t identifier, bool timestamps)
{
    std::vector<uint8_t> packet(timestamps ? kTimestampedRequestLength : kRequestLength, 0);
    packet[0] = 8;
    packet[1] = 0;
    // Host order, as the field has always been written.
    std::memcpy(&packet[4], &identifier, 2);
    if (timestamps) {
        timeval now{};
        gettimeofday(&now, nullptr);
        putBigEndian(&packet[8], static_cast<uint64_t>(now.tv_sec), 8);
        putBigEndian(&packet[16], static_cast<uint64_t>(now.tv_usec), 4);
    }
    // Must come last, while bytes 2 and 3 are still zero. With identifier bytes 12 34 and no
    // timestamps the sum is 0x0800 + 0x1234 = 0x1A34, so E5 CB is written.
    putBigEndian(&packet[2], checksum(packet.data(), packet.size()), 2);
    return packet;
}

YResult YICMPQueryLinux::sendEcho(uint32_t networkOrder)
{
    if (!socket_) return kYResultNotReady;
    std::vector<uint8_t> packet = echoRequest(static_cast<uint16_t>(getpid() & 0xFFFF), timestamps_);
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithIPv4(networkOrder, 0);
    uint64_t sent = 0;
    return socket_->sendTo(packet.data(), packet.size(), &sent, endpoint);
}

YResult YICMPQueryLinux::receiveReply(uint32_t* outSender)
{
    if (!socket_) return kYResultNotReady;
    // Allocates on the first call; later ones reuse the buffer. No IPv4 datagram exceeds this
    // size.
    buffer_.resize(kReceiveCapacity);
    uint64_t count = 0;
    YSmartPtr<YSocketEndpoint> sender;
    YResult result = socket_->receiveFrom(buffer_.data(), buffer_.size(), &count, &sender);
    if (result < 0) return result;
    YSmartPtr<YSocketAddress> address = sender ? sender->address() : nullptr;
    // The message is already consumed here, and outSender stays untouched.
    if (!address || address->family() != kYSocketFamilyIPv4) return kYResultFail;
    if (outSender) *outSender = address->ipv4Address();
    return kYResultOK;
}
