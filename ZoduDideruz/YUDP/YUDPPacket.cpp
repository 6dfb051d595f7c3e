/*
 * Turns datagrams into packet records and back, with the type byte choosing the layout. Parsing
 * and building share the big-endian helpers and one function for header sizes, so a layout change
 * has to be made on both sides. A received encrypted payload takes two steps, parse and then
 * decrypt in place; on the way out, serializeEncrypted writes the header in clear and enciphers
 * the envelope directly in the output buffer. Nothing is remembered here between calls; the
 * caller's record and cryptor hold the state.
 */
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kYUDPPacketTag = "YUDPPacket";

// Joining single bytes by shifts makes the result independent of the host's byte order and of the
// pointer's alignment.
uint16_t yudpPacketGet16(const uint8_t* p)
{
    return uint16_t((uint16_t(p[0]) << 8) | p[1]);
}

uint32_t yudpPacketGet32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void yudpPacketPut16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

void yudpPacketPut32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// The header length of the types that carry a payload, 0 for the others.
uint32_t yudpPacketPayloadHeader(uint8_t type)
{
    if (type == kYUDPPacketData) return kYUDPDataHeaderSize;
    if (type == kYUDPPacketAck) return kYUDPAckHeaderSize;
    if (YUDPPacket::isMessage(type)) return kYUDPMessageHeaderSize;
    return 0;
}

YResult yudpPacketParseConnection(YUDPPacket* packet, const uint8_t* bytes, size_t length)
{
    // Nine bytes cover the type and the whole signature. Only its four letters are compared; the
    // other four bytes go into the record whatever they are.
    if (length < 9 || std::memcmp(bytes + 1, "YUDP", 4) != 0) return kYResultFail;
    const bool withWindow = packet->type == kYUDPPacketConnectRequest || packet->type == kYUDPPacketConnectAccept;
    // The exact size keeps the reads below in bounds: bytes 9 to 11 exist in both forms, bytes 12
    // to 15 only in the 16-byte one.
    if (length != (withWindow ? kYUDPConnectSize : kYUDPRejectSize)) return kYResultFail;
    std::memcpy(packet->signature, bytes + 1, 8);
    packet->attemptNumber = yudpPacketGet16(bytes + 9);
    packet->reserved = bytes[11];
    packet->receiveWindow = withWindow ? yudpPacketGet32(bytes + 12) : 0;
    packet->payloadLength = 0;
    return kYResultOK;
}

// Writes the header of a type with a payload; the header's length.
uint32_t yudpPacketWritePayloadHeader(const YUDPPacket& packet, uint8_t* out)
{
    out[0] = packet.type;
    yudpPacketPut16(out + 1, packet.sequenceNumber);
    yudpPacketPut16(out + 3, packet.transmissionNumber);
    if (packet.type == kYUDPPacketData) {
        // The data header has one byte for the channel, so only 0 to 255 arrive unchanged; message
        // fragments carry all 16 bits.
        out[5] = uint8_t(packet.channel);
        return kYUDPDataHeaderSize;
    }
    if (packet.type == kYUDPPacketAck) {
        yudpPacketPut32(out + 5, packet.arrivalTimeMs);
        yudpPacketPut32(out + 9, packet.sendTimeMs);
        yudpPacketPut32(out + 13, packet.receiveWindow);
        return kYUDPAckHeaderSize;
    }
    yudpPacketPut16(out + 5, packet.channel);
    return kYUDPMessageHeaderSize;
}

} // namespace

void YUDPPacket::copyFrom(const YUDPPacket& other)
{
    // Copying a record onto itself would hand memcpy overlapping ranges, which is undefined.
    if (&other == this) return;
    type = other.type;
    sequenceNumber = other.sequenceNumber;
    transmissionNumber = other.transmissionNumber;
    channel = other.channel;
    arrivalTimeMs = other.arrivalTimeMs;
    sendTimeMs = other.sendTimeMs;
    receiveWindow = other.receiveWindow;
    std::memcpy(signature, other.signature, sizeof signature);
    attemptNumber = other.attemptNumber;
    reserved = other.reserved;
    // The length is clamped before the copy, so a record claiming more than 1500 bytes cannot make
    // it run past either payload.
    payloadLength = other.payloadLength <= kYUDPPayloadCapacity ? other.payloadLength : kYUDPPayloadCapacity;
    std::memcpy(payload, other.payload, payloadLength);
}

bool YUDPPacket::seqAfter(uint16_t a, uint16_t b)
{
    // Widened to signed 32 bits so the difference can be negative. A gap below 32767 is taken at
    // face value, a larger one as a wrap: for a = 2 and b = 65535 the difference is -65533, so a
    // counts as after b. Equal numbers give false.
    const int32_t difference = int32_t(a) - int32_t(b);
    return std::abs(difference) < 32767 ? difference > 0 : difference < 0;
}

uint32_t YUDPPacket::millisecondsOf(double seconds)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(seconds > 0)) return 0;
    // The remainder is taken while the value is still a double, so it fits the integer types:
    // 4294967.5 seconds are 4294967500 ms, which wrap to 204.
    return uint32_t(uint64_t(std::fmod(std::floor(seconds * 1000.0), 4294967296.0)));
}

// Pair `index` occupies four bytes from 4 * index. Nothing is checked here, so the caller keeps
// index below ackRangeCount.
void YUDPPacket::ackRange(uint32_t index, uint16_t* first, uint16_t* last) const
{
    *first = yudpPacketGet16(payload + 4 * index);
    *last = yudpPacketGet16(payload + 4 * index + 2);
}

// Leaves payloadLength alone; the caller has to count four bytes for each pair, or ackRangeCount
// will not include it.
void YUDPPacket::setAckRange(uint32_t index, uint16_t first, uint16_t last)
{
    yudpPacketPut16(payload + 4 * index, first);
    yudpPacketPut16(payload + 4 * index + 2, last);
}

bool YUDPPacket::takesEncryption(const YUDPPacket& packet)
{
    // decrypt refuses an empty block, so an empty data packet stays in clear and must not be
    // passed to it. An empty message fragment still gets a 16-byte envelope.
    if (packet.type == kYUDPPacketData) return packet.payloadLength > 0;
    return isMessage(packet.type);
}

YResult YUDPPacket::parse(YUDPPacket* packet, const uint8_t* bytes, size_t length, uint32_t capacity)
{
    if (!packet || !bytes || length < 3) return kYResultFail;
    // Whatever the caller passes, the payload copy at the end then fits the record.
    if (capacity > kYUDPPayloadCapacity) capacity = kYUDPPayloadCapacity;
    packet->type = bytes[0];
    switch (packet->type) {
    case kYUDPPacketConnectRequest:
    case kYUDPPacketConnectAccept:
    case kYUDPPacketConnectReject:
    case kYUDPPacketDisconnect:
        return yudpPacketParseConnection(packet, bytes, length);
    case kYUDPPacketShiftSeq:
        if (length != kYUDPShiftSize) return kYResultFail;
        // A shift carries the transmission number first, the reverse of the data, acknowledgement
        // and message headers.
        packet->transmissionNumber = yudpPacketGet16(bytes + 1);
        packet->sequenceNumber = yudpPacketGet16(bytes + 3);
        packet->payloadLength = 0;
        return kYResultOK;
    default:
        break;
    }
    const uint32_t header = yudpPacketPayloadHeader(packet->type);
    if (header == 0) {
        YLog(kYUDPPacketTag, nullptr, kYLogLevelDebug, "unknown packet type %d", int(packet->type));
        return kYResultFail;
    }
    // The header test has to come first: on a shorter datagram the unsigned subtraction would
    // wrap. Both cases give -12.
    if (length < header || length - header > capacity) return kYResultYUDPPayloadTooLong;
    packet->sequenceNumber = yudpPacketGet16(bytes + 1);
    packet->transmissionNumber = yudpPacketGet16(bytes + 3);
    if (packet->type == kYUDPPacketData) {
        packet->channel = bytes[5];
    } else if (packet->type == kYUDPPacketAck) {
        packet->arrivalTimeMs = yudpPacketGet32(bytes + 5);
        packet->sendTimeMs = yudpPacketGet32(bytes + 9);
        packet->receiveWindow = yudpPacketGet32(bytes + 13);
    } else {
        packet->channel = yudpPacketGet16(bytes + 5);
    }
    packet->payloadLength = uint32_t(length - header);
    std::memcpy(packet->payload, bytes + header, packet->payloadLength);
    return kYResultOK;
}

YResult YUDPPacket::serialize(const YUDPPacket& packet, uint8_t* out, size_t capacity, size_t* length,
                              const uint8_t* payload, uint32_t payloadLength)
{
    if (!out || !length) return kYResultFail;
    // A null payload selects the record's own bytes and length, and the payloadLength argument is
    // then ignored.
    if (!payload) {
        payload = packet.payload;
        payloadLength = packet.payloadLength > kYUDPPayloadCapacity ? kYUDPPayloadCapacity : packet.payloadLength;
    }
    switch (packet.type) {
    case kYUDPPacketConnectRequest:
    case kYUDPPacketConnectAccept:
    case kYUDPPacketConnectReject:
    case kYUDPPacketDisconnect: {
        // Request is 0 and accept is 1, so within this case the comparison picks exactly the two
        // types with a window.
        const bool withWindow = packet.type <= kYUDPPacketConnectAccept;
        const size_t size = withWindow ? kYUDPConnectSize : kYUDPRejectSize;
        if (capacity < size) return kYResultFail;
        // Clears the bytes not written below: the reserved byte 11 and, in the 12-byte form, bytes
        // 9 and 10 too.
        std::memset(out, 0, size);
        out[0] = packet.type;
        // The constant is sent, whatever signature the record holds.
        std::memcpy(out + 1, kYUDPSignature, 8);
        if (withWindow) {
            yudpPacketPut16(out + 9, packet.attemptNumber);
            yudpPacketPut32(out + 12, packet.receiveWindow);
        }
        *length = size;
        return kYResultOK;
    }
    case kYUDPPacketShiftSeq:
        if (capacity < kYUDPShiftSize) return kYResultFail;
        out[0] = packet.type;
        yudpPacketPut16(out + 1, packet.transmissionNumber);
        yudpPacketPut16(out + 3, packet.sequenceNumber);
        *length = kYUDPShiftSize;
        return kYResultOK;
    default:
        break;
    }
    const uint32_t header = yudpPacketPayloadHeader(packet.type);
    if (header == 0) {
        YLog(kYUDPPacketTag, nullptr, kYLogLevelDebug, "unknown packet type %d", int(packet.type));
        return kYResultFail;
    }
    // Compared by subtraction because header + payloadLength could wrap in 32 bits for a huge
    // length.
    if (capacity < header || capacity - header < payloadLength) return kYResultFail;
    yudpPacketWritePayloadHeader(packet, out);
    if (payloadLength) std::memmove(out + header, payload, payloadLength);
    *length = header + payloadLength;
    return kYResultOK;
}

YResult YUDPPacket::serializeEncrypted(const YUDPPacket& packet, uint8_t* out, size_t capacity, size_t* length,
                                       YAESCryptorCBC* cryptor)
{
    if (!cryptor || !takesEncryption(packet)) return serialize(packet, out, capacity, length);
    if (!out || !length || packet.payloadLength > kYUDPPayloadCapacity) return kYResultFail;
    const uint32_t header = yudpPacketPayloadHeader(packet.type);
    // The envelope is a two-byte length, one pseudo-random byte, the payload and zeros up to a
    // multiple of 16. Thus 13 payload bytes fit in 16, while 14 need 32.
    const uint32_t block = envelopeSize(packet.payloadLength);
    if (capacity < header || capacity - header < block) return kYResultFail;
    uint8_t* envelope = out + yudpPacketWritePayloadHeader(packet, out);
    yudpPacketPut16(envelope, uint16_t(packet.payloadLength));
    envelope[2] = uint8_t(YRandom::pseudoRandom());
    std::memcpy(envelope + 3, packet.payload, packet.payloadLength);
    std::memset(envelope + 3 + packet.payloadLength, 0, block - 3 - packet.payloadLength);
    // Restarting the chain for each packet lets the receiver open it alone, even when earlier
    // datagrams were lost or came out of order.
    if (cryptor->resetIV(kYUDPInitialisationVector) != kYResultOK) return kYResultFail;
    if (cryptor->encrypt(envelope, block, nullptr) != kYResultOK) return kYResultFail;
    *length = header + block;
    return kYResultOK;
}

// Meant to run once on a parsed record: it moves the plain bytes to the start of the payload and
// replaces payloadLength, so a second call would treat plain bytes as a block.
YResult YUDPPacket::decrypt(YUDPPacket* packet, YAESCryptorCBC* cryptor)
{
    if (!packet || !cryptor) return kYResultFail;
    const uint32_t block = packet->payloadLength;
    if (block % 16 != 0 || block > kYUDPPayloadCapacity) {
        if (packet->type == kYUDPPacketData)
            YLog(kYUDPPacketTag, nullptr, kYLogLevelDebug, "wrong data packet size %d for decrypt, failing", int(block));
        else
            YLog(kYUDPPacketTag, nullptr, kYLogLevelDebug, "wrong msg packet size for decrypt, failing");
        return kYResultFail;
    }
    // An empty block holds no length field.
    if (block == 0) return kYResultFail;
    // In CBC decryption the chaining value is the last block deciphered, so deciphering the
    // vector as a block starts the packet from the vector: a reset without the cipher library's
    // re-initialisation, which costs more than the packet.
    uint8_t discard[16];
    if (cryptor->decrypt(kYUDPInitialisationVector, 16, discard) != kYResultOK) return kYResultFail;
    if (cryptor->decrypt(packet->payload, block, nullptr) != kYResultOK) return kYResultFail;
    const uint32_t plain = yudpPacketGet16(packet->payload);
    // The length and the pseudo-random byte take three bytes, so a 32-byte block holds at most 29
    // plain ones. The zero test above keeps this subtraction from wrapping.
    if (plain > block - 3) return kYResultFail;
    // Source and target overlap once plain exceeds 3, hence memmove.
    std::memmove(packet->payload, packet->payload + 3, plain);
    packet->payloadLength = plain;
    return kYResultOK;
}
