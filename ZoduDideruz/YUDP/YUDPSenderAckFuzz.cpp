// Hands a YUDP sender, whose queue holds the fragments of a few messages, acknowledgements made
// from arbitrary bytes (cumulative number, echo, window and ranges anywhere); checks that the
// queue never grows, that the bytes and packets in flight stay within it and never go below 0.
#include "ZoduDideruz/YUDP/YUDPSender.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

YSmartPtr<YSocketPosix> yudpSenderAckFuzzSocket()
{
    return YSocketPosix::datagramSocketBoundTo(
        YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The sender writes its retransmissions to a socket nobody reads; once its buffer is full
    // they would block, which the sender takes in its stride.
    static YSmartPtr<YSocketPosix> socket = yudpSenderAckFuzzSocket();
    static YSmartPtr<YSocketPosix> sink = yudpSenderAckFuzzSocket();
    if (size < 2) return 0;
    auto sender = YMake<YUDPSender>(socket.get(), sink->localEndpoint().get(), kYUDPMaximumPacketSize, 1048576);
    static uint8_t message[6000];
    sender->writeMessage(1, message, size_t(data[0]) * 23 + 1, 0);
    sender->writeMessage(2, message, size_t(data[1]) * 19 + 1, 0);
    const size_t queued = sender->queuedPackets();
    size_t at = 2;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        YUDPPacket ack;
        if (YUDPPacket::parse(&ack, data + at + 1, length, kYUDPPayloadCapacity) == 0 && ack.type == kYUDPPacketAck)
            sender->handleAck(ack);
        at += length + 1;
        const int64_t inFlight = sender->bytesInFlight();
        if (sender->queuedPackets() > queued || inFlight < 0 || inFlight > int64_t(sizeof message) * 2) __builtin_trap();
    }
    return 0;
}
