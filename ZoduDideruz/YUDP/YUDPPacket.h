#pragma once
// One YUDP datagram as a plain record: the type, the big-endian header fields of every type, and
// the payload (stream bytes, a message fragment or the ranges of an acknowledgement), with the
// parse and build rules of the wire layouts and the AES-128-CBC envelope of payloads.
//
// Sequence and transmission numbers are 16-bit counters that wrap; they are compared with
// YUDPPacket::seqAfter (serial-number order).

#include "RizuDuvadudova/YResult.h"

#include <cstddef>
#include <cstdint>

class YAESCryptorCBC;

enum YUDPPacketType : uint8_t {
    kYUDPPacketConnectRequest = 0,
    kYUDPPacketConnectAccept = 1,
    kYUDPPacketConnectReject = 2,
    kYUDPPacketData = 3,
    kYUDPPacketAck = 4,
    kYUDPPacketDisconnect = 5,
    kYUDPPacketMessageFirst = 6,
    kYUDPPacketMessageMiddle = 7,
    kYUDPPacketMessageLast = 8,
    kYUDPPacketMessageWhole = 9,
    kYUDPPacketShiftSeq = 10,
};

// The room a record has for its payload, and the capacity receivers parse with.
inline constexpr uint32_t kYUDPPayloadCapacity = 1500;
// The largest datagram the send side builds.
inline constexpr uint32_t kYUDPMaximumPacketSize = 1372;
// Header sizes on the wire.
inline constexpr uint32_t kYUDPDataHeaderSize = 6;
inline constexpr uint32_t kYUDPAckHeaderSize = 17;
inline constexpr uint32_t kYUDPMessageHeaderSize = 7;
inline constexpr uint32_t kYUDPConnectSize = 16;
inline constexpr uint32_t kYUDPRejectSize = 12;
inline constexpr uint32_t kYUDPShiftSize = 5;
// The longest datagram YUDPPacket::serialize can write: an acknowledgement with a full payload.
inline constexpr uint32_t kYUDPMaximumDatagramSize = kYUDPAckHeaderSize + kYUDPPayloadCapacity;
// "YUDP102" and a zero byte.
inline constexpr uint8_t kYUDPSignature[8] = {'Y', 'U', 'D', 'P', '1', '0', '2', 0};
// The receive window announced in connection packets.
inline constexpr uint32_t kYUDPConnectWindow = 1048576;
// The initialisation vector every encrypted payload starts from, the same in both directions
// and in every peer.
inline constexpr uint8_t kYUDPInitialisationVector[16] = {0x59, 0x55, 0x44, 0x50, 0x31, 0x30, 0x32, 0x2d,
                                                          0x8e, 0x3b, 0x61, 0xd4, 0x07, 0xa9, 0x5c, 0xf2};

struct YUDPPacket {
    uint8_t type = kYUDPPacketData;
    // Data and message packets: the sequence number; acknowledgements: the cumulative number;
    // shifts: the transmission number (the shift point sits in transmissionNumber).
    uint16_t sequenceNumber = 0;
    uint16_t transmissionNumber = 0;
    // 8 bits in data packets, 16 in message fragments.
    uint16_t channel = 0;
    // Acknowledgements: milliseconds on the acknowledging side's clock.
    uint32_t arrivalTimeMs = 0;
    uint32_t sendTimeMs = 0;
    // Acknowledgements and connection request and accept.
    uint32_t receiveWindow = 0;
    // Connection packets.
    uint8_t signature[8] = {};
    uint16_t attemptNumber = 0;
    uint8_t reserved = 0;
    uint32_t payloadLength = 0;
    uint8_t payload[kYUDPPayloadCapacity];

    // Takes every field of the other record and only the payload bytes in use (a whole record
    // copy would move all its room).
    void copyFrom(const YUDPPacket& other);

    // The shift point of a shift packet.
    uint16_t shiftPoint() const { return transmissionNumber; }

    // Whether a is after b in serial-number order (wrapping 16-bit numbers).
    static bool seqAfter(uint16_t a, uint16_t b);
    // Whether the type is one of the four message fragments.
    static bool isMessage(uint8_t type) { return type >= kYUDPPacketMessageFirst && type <= kYUDPPacketMessageWhole; }

    // Writes the wire form into `out` (room for `capacity` bytes) and sets *length. The given
    // payload bytes, when not null, stand in for the record's own. 0; -1 for an unknown type or a
    // datagram that does not fit.
    static YResult serialize(const YUDPPacket& packet, uint8_t* out, size_t capacity, size_t* length,
                             const uint8_t* payload = nullptr, uint32_t payloadLength = 0);
    // The same with the payload of a data packet (not empty) or a message fragment put in the
    // encrypted envelope, when a cryptor is given; every other packet goes in clear.
    static YResult serializeEncrypted(const YUDPPacket& packet, uint8_t* out, size_t capacity, size_t* length,
                                      YAESCryptorCBC* cryptor);
    // Fills the record from a datagram; payloads beyond `capacity` (at most the record's room)
    // are refused. 0, -1 for a datagram of no known layout, -12 for a payload too long.
    static YResult parse(YUDPPacket* packet, const uint8_t* bytes, size_t length, uint32_t capacity);
    // Opens the envelope of a data or message payload in place. 0, or -1 (the record is then
    // left as it was only in its header; its payload is undefined).
    static YResult decrypt(YUDPPacket* packet, YAESCryptorCBC* cryptor);
    // Whether the packet's payload goes in the envelope when the side has a key.
    static bool takesEncryption(const YUDPPacket& packet);
    // The envelope's size for a plain payload of n bytes: the smallest multiple of 16 that holds
    // n + 3 bytes.
    static uint32_t envelopeSize(uint32_t plainLength) { return 16 * ((plainLength + 2) / 16 + 1); }

    // The received ranges of an acknowledgement: pairs of big-endian first and last numbers in
    // the payload. setAckRange writes pair `index` (the caller keeps it within the payload room).
    uint32_t ackRangeCount() const { return payloadLength / 4; }
    void ackRange(uint32_t index, uint16_t* first, uint16_t* last) const;
    void setAckRange(uint32_t index, uint16_t first, uint16_t last);

    // The acknowledgement times, in seconds, kept as whole milliseconds.
    void setArrivalTime(double seconds) { arrivalTimeMs = millisecondsOf(seconds); }
    double arrivalTime() const { return arrivalTimeMs / 1000.0; }
    void setSendTime(double seconds) { sendTimeMs = millisecondsOf(seconds); }
    double sendTime() const { return sendTimeMs / 1000.0; }
    // Seconds as whole milliseconds, truncated and wrapped to 32 bits (0 below zero).
    static uint32_t millisecondsOf(double seconds);
};

// The result of a payload longer than the parse capacity.
inline constexpr YResult kYResultYUDPPayloadTooLong = -12;
