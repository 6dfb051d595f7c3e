/*
 * Checks how YUDP records are parsed, built, ordered, timed and encrypted, using bytes made
 * outside the C++ code. Python's struct packs the expected datagrams, and Python's cryptography
 * package opens and seals the encrypted blocks, so a mistake made alike in parse and serialize
 * still shows. One case table feeds both the round-trip test and the test of what goes in clear,
 * through helpers that turn a case into a packet and a packet into wire bytes. The other tests use
 * literal bytes or packets filled in place. Tests that encrypt each make their own cryptor from
 * one shared key.
 */
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;

// The field values expected from one fixture datagram. The table fills it by position, so the
// order of the members matters. A field that the datagram's type does not carry stays 0 and is not
// compared after parsing.
struct YUDPPacketCase {
    uint8_t type;
    uint16_t sequenceNumber;
    uint16_t transmissionNumber;
    // Holds the widest form, the two bytes of a message header; a data header has only one byte
    // for it, so a data case must stay at or below 255.
    uint16_t channel;
    uint32_t arrivalTimeMs;
    uint32_t sendTimeMs;
    // Used by the connect request and accept as well as by the ack, though it sits at a different
    // offset in each.
    uint32_t receiveWindow;
    uint16_t attemptNumber;
    // A string that may hold zero bytes: the ack's payload is built with an explicit length of 8,
    // since a plain literal would end at its first zero and come out empty.
    std::string payload;
};

// The same datagrams, written with struct from the wire tables (not from our serializer), one
// hex line each in the order of the cases below.
const char* const kYUDPPacketFixtures = R"(
import struct
sig = b"YUDP102" + bytes(1)
out = [
  struct.pack(">B8sHBI", 0, sig, 513, 0, 1048576),
  struct.pack(">B8sHBI", 1, sig, 0, 0, 1048576),
  struct.pack(">B8s3s", 2, sig, bytes(3)),
  struct.pack(">BHHB", 3, 65535, 7, 5) + b"hello",
  struct.pack(">BHHIII", 4, 2, 9, 1000, 1020, 50000) + struct.pack(">HHHH", 4, 5, 7, 7),
  struct.pack(">B8s3s", 5, sig, bytes(3)),
  struct.pack(">BHHH", 6, 6, 40, 300) + b"first",
  struct.pack(">BHHH", 7, 7, 41, 300) + b"middle",
  struct.pack(">BHHH", 8, 8, 42, 300) + b"last",
  struct.pack(">BHHH", 9, 0, 43, 65535) + b"w",
  struct.pack(">BHH", 10, 10, 77),
  struct.pack(">BHHB", 3, 0, 12, 0),
]
for d in out:
    print(d.hex())
)";

const std::vector<YUDPPacketCase>& yudpPacketCases()
{
    // The shift's record holds its point (10) in the transmission-number field and the
    // transmission number (77) in the sequence-number field.
    static const std::vector<YUDPPacketCase> cases = {
        {0, 0, 0, 0, 0, 0, 1048576, 513, ""},
        {1, 0, 0, 0, 0, 0, 1048576, 0, ""},
        {2, 0, 0, 0, 0, 0, 0, 0, ""},
        {3, 65535, 7, 5, 0, 0, 0, 0, "hello"},
        {4, 2, 9, 0, 1000, 1020, 50000, 0, std::string("\x00\x04\x00\x05\x00\x07\x00\x07", 8)},
        {5, 0, 0, 0, 0, 0, 0, 0, ""},
        {6, 6, 40, 300, 0, 0, 0, 0, "first"},
        {7, 7, 41, 300, 0, 0, 0, 0, "middle"},
        {8, 8, 42, 300, 0, 0, 0, 0, "last"},
        {9, 0, 43, 65535, 0, 0, 0, 0, "w"},
        {10, 77, 10, 0, 0, 0, 0, 0, ""},
        {3, 0, 12, 0, 0, 0, 0, 0, ""},
    };
    return cases;
}

// Fills a record without going through parse. The case has no signature to copy, yet the
// round-trip test expects the signature on the wire for the connect and disconnect types. The
// payload is copied with no length check, so a case's payload must fit the record's room.
YUDPPacket yudpPacketFromCase(const YUDPPacketCase& c)
{
    YUDPPacket packet;
    packet.type = c.type;
    packet.sequenceNumber = c.sequenceNumber;
    packet.transmissionNumber = c.transmissionNumber;
    packet.channel = c.channel;
    packet.arrivalTimeMs = c.arrivalTimeMs;
    packet.sendTimeMs = c.sendTimeMs;
    packet.receiveWindow = c.receiveWindow;
    packet.attemptNumber = c.attemptNumber;
    packet.payloadLength = uint32_t(c.payload.size());
    std::memcpy(packet.payload, c.payload.data(), c.payload.size());
    return packet;
}

// Splits Python's output into lines and drops the empty ones, so that a line's index is the index
// of its answer.
std::vector<std::string> yudpPacketLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Builds the datagram in a buffer of the largest size, then cuts it to the length written. With no
// cryptor the payload goes in clear. A failure is only noted with EXPECT_EQ, because gtest's
// ASSERT macros cannot be used in a function that returns a value.
std::vector<uint8_t> yudpPacketWire(const YUDPPacket& packet, YAESCryptorCBC* cryptor = nullptr)
{
    std::vector<uint8_t> out(kYUDPMaximumDatagramSize);
    size_t length = 0;
    EXPECT_EQ(YUDPPacket::serializeEncrypted(packet, out.data(), out.size(), &length, cryptor), 0);
    out.resize(length);
    return out;
}

// The bytes 0 to 15, the same key as bytes(range(16)) in the Python envelope script; changing one
// without the other breaks the envelope test.
const std::vector<uint8_t> kYUDPPacketKey = fromHex("000102030405060708090a0b0c0d0e0f");

// Takes each datagram three ways: Python's bytes are parsed and compared with the case, the case
// is built into bytes, and the parsed record is built again. For case 3 the header is 03 ffff 0007
// 05, giving sequence number 65535, transmission number 7 and channel 5, followed by the five
// bytes of "hello".
TEST(YUDPPacket, EveryTypeParsesFromTheWireTablesAndSerializesBack)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<std::string> wire = yudpPacketLines(halvane::test::runPython(kYUDPPacketFixtures, {}));
    const auto& cases = yudpPacketCases();
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(wire.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const YUDPPacketCase& c = cases[i];
        const std::vector<uint8_t> bytes = fromHex(wire[i]);
        YUDPPacket parsed;
        ASSERT_EQ(YUDPPacket::parse(&parsed, bytes.data(), bytes.size(), kYUDPPayloadCapacity), 0) << i;
        EXPECT_EQ(parsed.type, c.type) << i;
        // Types 0 and 1, the request and the accept, share one layout; only these carry an attempt
        // number.
        if (c.type <= kYUDPPacketConnectAccept) {
            EXPECT_EQ(std::memcmp(parsed.signature, kYUDPSignature, 8), 0) << i;
            EXPECT_EQ(parsed.attemptNumber, c.attemptNumber) << i;
            EXPECT_EQ(parsed.receiveWindow, c.receiveWindow) << i;
        } else if (c.type == kYUDPPacketConnectReject || c.type == kYUDPPacketDisconnect) {
            EXPECT_EQ(std::memcmp(parsed.signature, kYUDPSignature, 8), 0) << i;
        } else {
            EXPECT_EQ(parsed.sequenceNumber, c.sequenceNumber) << i;
            EXPECT_EQ(parsed.transmissionNumber, c.transmissionNumber) << i;
        }
        if (c.type == kYUDPPacketData || YUDPPacket::isMessage(c.type)) EXPECT_EQ(parsed.channel, c.channel) << i;
        if (c.type == kYUDPPacketAck) {
            EXPECT_EQ(parsed.arrivalTimeMs, c.arrivalTimeMs);
            EXPECT_EQ(parsed.sendTimeMs, c.sendTimeMs);
            EXPECT_EQ(parsed.receiveWindow, c.receiveWindow);
        }
        // Compared by length and content, so the zero bytes in the ack's payload count too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(parsed.payload), parsed.payloadLength), c.payload) << i;
        // Built from the case's fields, and from the parsed record, the bytes are the fixture's.
        EXPECT_EQ(yudpPacketWire(yudpPacketFromCase(c)), bytes) << i;
        EXPECT_EQ(yudpPacketWire(parsed), bytes) << i;
    }
    YUDPPacket shift;
    const std::vector<uint8_t> shiftBytes = fromHex(wire[10]);
    ASSERT_EQ(YUDPPacket::parse(&shift, shiftBytes.data(), shiftBytes.size(), kYUDPPayloadCapacity), 0);
    EXPECT_EQ(shift.shiftPoint(), 10);
}

// Pins down which result each bad length or content gives. The connect types and the shift have
// one exact size: a request is 1 + 8 + 2 + 1 + 4 = 16 bytes, so 15 and 17 both fail with -1. Data,
// acks and fragments have a smallest size, and falling one byte short of it gives -12. The entries
// expecting 0 mark the accepted side of these limits; the request with another version shows that
// only the four bytes "YUDP" have to match.
TEST(YUDPPacket, MalformedDatagramsAreRefused)
{
    struct Case {
        const char* name;
        std::string hexBytes;
        YResult expected;
    };
    const std::string sig = "59554450313032"; // "YUDP102"
    const std::vector<Case> cases = {
        {"empty", "", -1},
        {"one byte", "03", -1},
        {"two bytes", "0300", -1},
        {"request, other version", "00" "59554450" "ffffffff" "0001" "00" "00100000", 0},
        {"request, 15 bytes", "00" + sig + "00" "0001" "00" "001000", -1},
        {"request, 17 bytes", "00" + sig + "00" "0001" "00" "0010000000", -1},
        {"request without YUDP", "00" "5955445a313032" "00" "0001" "00" "00100000", -1},
        {"request, 8 bytes", "00" "59554450313032", -1},
        {"accept, 12 bytes", "01" + sig + "00" "000000", -1},
        {"reject, 16 bytes", "02" + sig + "00" "0000" "00" "00000000", -1},
        {"reject, 12 bytes", "02" + sig + "00" "000000", 0},
        {"disconnect without YUDP", "05" "000000000000000000000000", -1},
        {"data, 6 bytes", "030001000200", 0},
        {"data, 5 bytes", "0300010002", -12},
        {"ack, 16 bytes", "04" "0001" "0002" "00000000" "00000000" "000000", -12},
        {"fragment, 6 bytes", "06" "0001" "0002" "00", -12},
        {"shift, 6 bytes", "0a" "000a" "0001" "00", -1},
        {"shift, 4 bytes", "0a" "000a" "00", -1},
        {"type 11", "0b0000000000", -1},
        {"type 255", "ff0000000000", -1},
    };
    // Made before the loop, because the line it looks for is logged while the type 11 case is
    // parsed.
    halvane::test::LogCapture log;
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = fromHex(c.hexBytes);
        YUDPPacket packet;
        EXPECT_EQ(YUDPPacket::parse(&packet, bytes.data(), bytes.size(), kYUDPPayloadCapacity), c.expected)
            << c.name;
    }
    EXPECT_TRUE(log.contains("YUDPPacket", kYLogLevelDebug, "unknown packet type 11"));
}

TEST(YUDPPacket, PayloadsBeyondTheCapacityAreRefusedAndTheRecordsRoomHolds)
{
    // Sized for the longest header, an ack's 17 bytes, plus one payload byte beyond the capacity,
    // so that the oversized lengths are backed by real bytes.
    std::vector<uint8_t> datagram(kYUDPAckHeaderSize + kYUDPPayloadCapacity + 1, 0x5a);
    YUDPPacket packet;
    for (uint8_t type : {uint8_t(kYUDPPacketData), uint8_t(kYUDPPacketAck), uint8_t(kYUDPPacketMessageWhole)}) {
        datagram[0] = type;
        // The type byte and two 2-byte numbers make 5; data adds a 1-byte channel (6), a message a
        // 2-byte channel (7), and an ack three 4-byte fields (17).
        const size_t header = type == kYUDPPacketData ? 6 : type == kYUDPPacketAck ? 17 : 7;
        EXPECT_EQ(YUDPPacket::parse(&packet, datagram.data(), header + 1500, 1500), 0) << int(type);
        EXPECT_EQ(packet.payloadLength, 1500u);
        EXPECT_EQ(YUDPPacket::parse(&packet, datagram.data(), header + 1501, 1500), -12) << int(type);
        EXPECT_EQ(YUDPPacket::parse(&packet, datagram.data(), header + 101, 100), -12) << int(type);
        // A capacity larger than the record's room is held to the room.
        EXPECT_EQ(YUDPPacket::parse(&packet, datagram.data(), header + 1501, 4000), -12) << int(type);
    }
    // Building never writes past the given room.
    packet.type = kYUDPPacketData;
    // With the 6-byte data header this needs 106 bytes, more than the 50 given.
    packet.payloadLength = 100;
    uint8_t small[50];
    size_t length = 0;
    EXPECT_EQ(YUDPPacket::serialize(packet, small, sizeof small, &length), -1);
    // The first value after the shift's 10: building refuses an unknown type even when there is
    // room.
    packet.type = 11;
    EXPECT_EQ(YUDPPacket::serialize(packet, datagram.data(), datagram.size(), &length), -1);
}

// A number is after another when the forward distance modulo 65536 is above zero and in the lower
// half of the range. From 65000 to 100 it is 636, so 100 is after; from 0 to 40000 it is 40000,
// too far ahead, so 40000 counts as before.
TEST(YUDPPacket, SerialNumberOrderHoldsAcrossTheWrap)
{
    EXPECT_TRUE(YUDPPacket::seqAfter(0, 65535));
    EXPECT_TRUE(YUDPPacket::seqAfter(1, 65535));
    EXPECT_FALSE(YUDPPacket::seqAfter(65535, 0));
    EXPECT_FALSE(YUDPPacket::seqAfter(65535, 1));
    EXPECT_TRUE(YUDPPacket::seqAfter(2, 1));
    EXPECT_FALSE(YUDPPacket::seqAfter(1, 1));
    EXPECT_TRUE(YUDPPacket::seqAfter(100, 65000));
    EXPECT_FALSE(YUDPPacket::seqAfter(40000, 0));
}

// Times go in as seconds and are cut, not rounded, to milliseconds: 1.2349 gives 1234, where
// rounding would give 1235. A negative time is held at 0 and does not wrap to a huge unsigned
// value.
TEST(YUDPPacket, TimesAreWholeMilliseconds)
{
    YUDPPacket packet;
    packet.setArrivalTime(1.2349);
    packet.setSendTime(-3);
    EXPECT_EQ(packet.arrivalTimeMs, 1234u);
    EXPECT_DOUBLE_EQ(packet.arrivalTime(), 1.234);
    EXPECT_EQ(packet.sendTimeMs, 0u);
}

// Decrypts each hex block with the key and the vector and prints length, then payload and
// fill as hex, one line per block; then encrypts the plain blocks given after a blank line.
const char* const kYUDPPacketPythonEnvelope = R"(
import sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
key = bytes(range(16))
lines = open(sys.argv[1]).read().split("\n")
iv = bytes.fromhex(lines[0])
for line in lines[1:]:
    if not line:
        continue
    kind, data = line.split(" ")
    data = bytes.fromhex(data)
    if kind == "dec":
        d = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
        plain = d.update(data) + d.finalize()
        n = int.from_bytes(plain[0:2], "big")
        print(len(data), n, plain[3:3 + n].hex(), plain[3 + n:].hex())
    else:
        n = len(data)
        size = 16 * ((n + 2) // 16 + 1)
        block = n.to_bytes(2, "big") + bytes([0x42]) + data + bytes(size - 3 - n)
        e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
        print((e.update(block) + e.finalize()).hex())
)";

// The blocks sealed here are opened by Python, and those sealed by Python are opened here. One
// cryptor serves all packets, while Python starts a new cipher for every line, so the two agree
// only if each packet starts again from the initialisation vector.
TEST(YUDPPacket, EnvelopeAgreesWithPythonCryptographyBothWays)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPPacketKey.data(), 128, nullptr);
    const std::vector<uint32_t> sizes = {1, 13, 14, 29, 1357, 1365};
    // The payload plus 3 bytes in front, rounded up to a multiple of 16: 13 + 3 = 16 fills one
    // block exactly, 14 + 3 = 17 needs 32, and 1357 + 3 = 1360 is again an exact fit.
    const std::vector<uint32_t> blocks = {16, 16, 32, 32, 1360, 1376};
    std::string request = hex(kYUDPInitialisationVector, 16) + "\n";
    std::vector<std::vector<uint8_t>> payloads;
    for (size_t i = 0; i < sizes.size(); ++i) {
        YUDPPacket packet;
        packet.type = i % 2 ? kYUDPPacketMessageWhole : kYUDPPacketData;
        packet.payloadLength = sizes[i];
        for (uint32_t b = 0; b < sizes[i]; ++b)
            packet.payload[b] = uint8_t(b * 7 + i);
        payloads.emplace_back(packet.payload, packet.payload + sizes[i]);
        const std::vector<uint8_t> wire = yudpPacketWire(packet, cryptor);
        const size_t header = i % 2 ? 7 : 6;
        ASSERT_EQ(wire.size(), header + blocks[i]) << sizes[i];
        // Only the block is sent, as the header stays in clear.
        request += "dec " + hex(wire.data() + header, wire.size() - header) + "\n";
    }
    request += "\n";
    for (const auto& payload : payloads)
        request += "enc " + hex(payload.data(), payload.size()) + "\n";
    const std::vector<std::string> answers = yudpPacketLines(
        halvane::test::runPython(kYUDPPacketPythonEnvelope, std::vector<uint8_t>(request.begin(), request.end())));
    // The six "dec" answers come first, then the six "enc" ones, which is why the second half is
    // read at sizes.size() + i.
    ASSERT_EQ(answers.size(), 2 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Two hex digits for each zero byte after the payload: 14 bytes in a block of 32 leave 15,
        // so 30 digits. For 13 bytes the fill is empty and the line ends in the separating space.
        // The third byte of the block is not compared, and Python puts 0x42 there, so opening must
        // accept that value.
        const std::string fill(2 * (blocks[i] - 3 - sizes[i]), '0');
        EXPECT_EQ(answers[i], std::to_string(blocks[i]) + " " + std::to_string(sizes[i]) + " " +
                                  hex(payloads[i].data(), payloads[i].size()) + " " + fill)
            << sizes[i];
        // Python's blocks open here to the same payload.
        YUDPPacket packet;
        packet.type = i % 2 ? kYUDPPacketMessageMiddle : kYUDPPacketData;
        const std::vector<uint8_t> block = fromHex(answers[sizes.size() + i]);
        ASSERT_EQ(block.size(), blocks[i]);
        // Before decrypt this is the length of the whole block; afterwards it is the length of the
        // payload inside.
        packet.payloadLength = uint32_t(block.size());
        std::memcpy(packet.payload, block.data(), block.size());
        ASSERT_EQ(YUDPPacket::decrypt(&packet, cryptor), 0) << sizes[i];
        EXPECT_EQ(std::vector<uint8_t>(packet.payload, packet.payload + packet.payloadLength), payloads[i]);
    }
}

TEST(YUDPPacket, ControlPacketsAndKeepAlivesGoInClear)
{
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPPacketKey.data(), 128, nullptr);
    for (const YUDPPacketCase& c : yudpPacketCases()) {
        const YUDPPacket packet = yudpPacketFromCase(c);
        // An empty data packet is the keep-alive and stays in clear, as does an ack even though it
        // has a payload.
        const bool encrypted = (c.type == kYUDPPacketData && !c.payload.empty()) || YUDPPacket::isMessage(c.type);
        EXPECT_EQ(YUDPPacket::takesEncryption(packet), encrypted) << int(c.type);
        if (!encrypted) EXPECT_EQ(yudpPacketWire(packet, cryptor), yudpPacketWire(packet)) << int(c.type);
    }
}

// With a maximum of 1372 bytes, a data payload in clear may have 1366 and a message 1365.
// Encrypted, 1357 bytes become 1360 and fit with the 6-byte header, while 1358 become 1376, or
// 1382 with the header.
TEST(YUDPPacket, LargestPayloadsFitTheMaximumPacket)
{
    EXPECT_EQ(kYUDPDataHeaderSize + 1366, kYUDPMaximumPacketSize);
    EXPECT_EQ(kYUDPDataHeaderSize + YUDPPacket::envelopeSize(1357), 1366u);
    EXPECT_GT(kYUDPDataHeaderSize + YUDPPacket::envelopeSize(1358), kYUDPMaximumPacketSize);
    EXPECT_EQ(kYUDPMessageHeaderSize + 1365, kYUDPMaximumPacketSize);
    // An encrypted fragment of 1360 bytes is 11 bytes over the maximum, and still parses.
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPPacketKey.data(), 128, nullptr);
    YUDPPacket fragment;
    fragment.type = kYUDPPacketMessageFirst;
    fragment.payloadLength = 1360;
    std::memset(fragment.payload, 0xab, 1360);
    const std::vector<uint8_t> wire = yudpPacketWire(fragment, cryptor);
    // 1360 + 3 rounds up to 1376, and the 7-byte message header makes 1383.
    EXPECT_EQ(wire.size(), 1383u);
    YUDPPacket back;
    ASSERT_EQ(YUDPPacket::parse(&back, wire.data(), wire.size(), kYUDPPayloadCapacity), 0);
    ASSERT_EQ(YUDPPacket::decrypt(&back, cryptor), 0);
    EXPECT_EQ(back.payloadLength, 1360u);
    EXPECT_EQ(back.payload[1359], 0xab);
}

TEST(YUDPPacket, BlocksThatCannotBeOpenedFail)
{
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kYUDPPacketKey.data(), 128, nullptr);
    halvane::test::LogCapture log;
    YUDPPacket packet;
    packet.type = kYUDPPacketData;
    // Not a multiple of the 16-byte AES block, so it is refused for data and for messages, each
    // with its own log line.
    packet.payloadLength = 24;
    EXPECT_EQ(YUDPPacket::decrypt(&packet, cryptor), -1);
    EXPECT_TRUE(log.contains("YUDPPacket", kYLogLevelDebug, "wrong data packet size 24 for decrypt, failing"));
    packet.type = kYUDPPacketMessageLast;
    EXPECT_EQ(YUDPPacket::decrypt(&packet, cryptor), -1);
    EXPECT_TRUE(log.contains("YUDPPacket", kYLogLevelDebug, "wrong msg packet size for decrypt, failing"));

    // A length field beyond the block minus 3 (14 in a 16-byte block) fails.
    for (uint16_t claimed : {uint16_t(13), uint16_t(14), uint16_t(0xffff)}) {
        uint8_t block[16] = {uint8_t(claimed >> 8), uint8_t(claimed), 0};
        // The same cryptor was used by the decrypt of the previous round, so its chain must go
        // back to the vector that decrypt expects.
        cryptor->resetIV(kYUDPInitialisationVector);
        cryptor->encrypt(block, 16, nullptr);
        packet.type = kYUDPPacketData;
        // Set in every round, because a successful open replaces it with the payload's length,
        // here 13.
        packet.payloadLength = 16;
        std::memcpy(packet.payload, block, 16);
        EXPECT_EQ(YUDPPacket::decrypt(&packet, cryptor), claimed == 13 ? 0 : -1) << claimed;
    }
    // A zero-length block has no length field.
    packet.payloadLength = 0;
    // Zero is a multiple of 16, so the size rule alone would let it through.
    EXPECT_EQ(YUDPPacket::decrypt(&packet, cryptor), -1);
}

} // namespace
