#pragma once
// ICMP echo over an unprivileged ICMP datagram socket for IPv4 (made at construction; the
// system allows it to the groups in net.ipv4.ping_group_range). The kernel sets the request's
// identifier to the socket's own and delivers to it only the answers that carry it.
//
// The request is 64 bytes: type 8, code 0, the Internet checksum, identifier (the low 16 bits of
// the process id, host order), sequence 0 and 56 zero bytes; with timestamps on, the send time
// (seconds and microseconds since 1970, 64 and 32 bits, network order) comes before the zero
// bytes, making 76.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YICMPQueryLinux : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr size_t kRequestLength = 64;
    static constexpr size_t kTimestampedRequestLength = 76;
    static constexpr size_t kReceiveCapacity = 65535;

    YICMPQueryLinux();
    void* cast(YClassName name) const override;

    // Whether the socket could be made.
    bool isOpen() const { return socket_ != nullptr; }
    virtual void setTimestamps(bool timestamps) { timestamps_ = timestamps; }

    // Sends one echo request to the address (IPv4, network order): 0, or the system's error.
    YResult sendEcho(uint32_t networkOrder);
    // Without waiting: 0 with the sender (network order) of one received ICMP message, whatever
    // it holds; -102 when nothing is there, another negative code when receiving failed.
    YResult receiveReply(uint32_t* outSender);

    // The request bytes (checksum included) for the identifier, and when asked the send time.
    static std::vector<uint8_t> echoRequest(uint16_t identifier, bool timestamps);
    // RFC 1071: the complemented one's-complement sum of the 16-bit words (odd byte padded).
    static uint16_t checksum(const uint8_t* bytes, size_t length);

private:
    YSmartPtr<YSocket> socket_;
    bool timestamps_ = false;
    std::vector<uint8_t> buffer_;
};
