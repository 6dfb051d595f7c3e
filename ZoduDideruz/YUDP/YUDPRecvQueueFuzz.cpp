// Feeds a receive queue with packets made from arbitrary bytes (type, a sequence number near or
// far from the next expected one, channel, payload length) with shifts and reads of varying
// sizes between them; checks that reads stay within their buffers, that the buffered bytes stay
// within twice the capacity and one packet, and that acknowledgements stay within the record.
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"

#include "RizuDuvadudova/YMutableData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kYUDPRecvQueueFuzzCapacity = 8192;

void yudpRecvQueueFuzzCheck(YUDPRecvQueue& queue, const YUDPPacket& ack)
{
    if (ack.type != kYUDPPacketAck || ack.payloadLength > kYUDPPayloadCapacity || ack.payloadLength % 4)
        __builtin_trap();
    const int64_t buffered = queue.bufferedBytes();
    if (buffered < 0 || buffered > int64_t(2 * kYUDPRecvQueueFuzzCapacity + kYUDPPayloadCapacity)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto queue = YMake<YUDPRecvQueue>(kYUDPMaximumPacketSize, kYUDPRecvQueueFuzzCapacity);
    static uint8_t buffer[4096];
    YUDPPacket packet;
    YUDPPacket ack;
    for (size_t at = 0; at + 5 <= size; at += 5) {
        const uint8_t* op = data + at;
        const uint16_t near = uint16_t(queue->nextExpected() + int8_t(op[1]));
        const uint16_t seq = op[0] & 0x80 ? uint16_t(op[1] << 8 | op[2]) : near;
        bool readable = false;
        bool now = false;
        switch (op[0] & 0x0f) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            packet.type = (op[0] & 7) < 2 ? kYUDPPacketData : uint8_t(kYUDPPacketMessageFirst + (op[0] & 3));
            packet.sequenceNumber = seq;
            packet.transmissionNumber = uint16_t(at);
            packet.channel = op[3] & 3;
            packet.payloadLength = uint32_t(op[4]) * 6 % (kYUDPPayloadCapacity + 1);
            std::memset(packet.payload, op[4], packet.payloadLength);
            queue->receive(&packet, &readable, &ack, &now);
            yudpRecvQueueFuzzCheck(*queue, ack);
            break;
        case 6: {
            packet.type = kYUDPPacketShiftSeq;
            packet.transmissionNumber = seq;
            packet.sequenceNumber = uint16_t(at);
            queue->shiftTo(packet, &readable, &ack);
            yudpRecvQueueFuzzCheck(*queue, ack);
            break;
        }
        case 7: {
            uint16_t channel = 0;
            uint32_t flags = 0;
            YSmartPtr<YMutableData> message;
            if (queue->readMessage(&channel, &flags, &message) == 0 && !message) __builtin_trap();
            break;
        }
        default: {
            const uint64_t capacity = uint64_t(op[3]) * 16;
            uint8_t channel = 0;
            uint64_t count = 0;
            bool prepared = false;
            queue->read(op[4] & 1 ? &channel : nullptr, buffer, capacity, &count, &prepared, &ack);
            if (count > capacity) __builtin_trap();
            if (prepared) yudpRecvQueueFuzzCheck(*queue, ack);
            break;
        }
        }
    }
    return 0;
}
