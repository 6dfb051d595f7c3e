/*
 * Tests the decrypting stream against packets built by a Python script, which shares no cipher or
 * digest code with the program, and against the program's own writer over a socket pair. Most
 * tests follow one path: payloadLine describes a packet, serverPackets has Python encrypt it,
 * ScriptedStream serves the bytes in chosen portions, and decrypting puts the stream under test on
 * top. Script and serverCryptor must use the same key and initial block. Tests that run the script
 * require python3.
 */
#include "Engine/RFB/RFBAppleEncryptedInputStream.h"

#include "Engine/RFB/RFBClientMessageName.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YFileOutputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>

#include <string>
#include <sys/socket.h>
#include <vector>

using halvane::test::hex;
using halvane::test::patternBytes;

namespace {

// Serves its bytes up to a release point, answering -102 beyond it; each wait moves the point
// to the next one. Counts reads and waits, so a reader that spins shows.
class ScriptedStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    ScriptedStream(std::vector<uint8_t> bytes, std::vector<size_t> releases)
        : bytes_(std::move(bytes)), releases_(std::move(releases))
    {
        // The full length becomes the last release point, so enough waits always free everything:
        // {1, 2} over 50 bytes becomes {1, 2, 50}. An empty list releases all bytes from the
        // start.
        releases_.push_back(bytes_.size());
        released_ = std::min(releases_[0], bytes_.size());
    }
    void* cast(YClassName name) const override
    {
        return name == kClassName ? self() : YInputStream::cast(name);
    }

    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        ++reads;
        if (count) *count = 0;
        // The end is tested before the release point, since both conditions hold once the last
        // byte is read and -102 there would make a reader wait for bytes that never come.
        if (position_ == bytes_.size()) return kYResultEOF;
        if (position_ == released_) return kYResultSocketEmpty;
        const size_t n = std::min<size_t>(length, released_ - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (count) *count = n;
        return kYResultOK;
    }
    YResult waitForBytes(double) override
    {
        ++waits;
        if (position_ == bytes_.size()) return kYResultEOF;
        // The point moves only when the reader has used up what was released, so a wait that comes
        // too early gains nothing but is still counted.
        if (position_ == released_ && next_ + 1 < releases_.size())
            released_ = std::min(releases_[++next_], bytes_.size());
        return kYResultOK;
    }

    int reads = 0;
    int waits = 0;

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> releases_;
    size_t released_ = 0;
    size_t next_ = 0;
    size_t position_ = 0;
};
const YClassName ScriptedStream::kClassName = "ScriptedStream";

// Builds the packets a server sends, one line of hex per packet, from lines of
// "payload-hex [n=..] [L=..] [digest=bad]" ("-" for an empty payload). The chain and the
// counter run on from packet to packet; n= and L= put another value in that field.
const char* kPythonPacketWriter =
    "import sys, hashlib, os\n"
    "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
    "e = Cipher(algorithms.AES(bytes(range(16))), modes.CBC(bytes(range(100, 116)))).encryptor()\n"
    "counter = 0\n"
    "for line in open(sys.argv[1]).read().splitlines():\n"
    "    parts = line.split(); payload = b\"\" if parts[0] == \"-\" else bytes.fromhex(parts[0])\n"
    "    opts = dict(p.split(\"=\") for p in parts[1:])\n"
    "    n = len(payload); L = (n + 22 + 15) // 16 * 16\n"
    "    body = int(opts.get(\"n\", n)).to_bytes(2, \"big\") + payload + os.urandom(L - n - 22)\n"
    "    digest = hashlib.sha1(counter.to_bytes(4, \"big\") + body).digest(); counter += 1\n"
    "    if opts.get(\"digest\") == \"bad\": digest = bytes(20)\n"
    "    print((int(opts.get(\"L\", L)).to_bytes(2, \"big\") + e.update(body + digest)).hex())\n";

// Keeps the packets apart so that a test can serve one alone or cut one short; all() joins them
// into the bytes as they would arrive.
struct Packets {
    std::vector<std::vector<uint8_t>> each;
    std::vector<uint8_t> all() const
    {
        std::vector<uint8_t> out;
        for (const auto& p : each)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

std::string payloadLine(const std::vector<uint8_t>& payload, const std::string& options = "")
{
    // The "-" keeps a first word on the line for an empty payload, as the script reads parts[0];
    // the space left by empty options is lost in its split().
    return (payload.empty() ? std::string("-") : hex(payload.data(), payload.size())) + " " + options + "\n";
}

// Each call runs the script anew, so chain and counter start over; packets that are to follow one
// another must come from one call. A payload of 10 bytes gives a body of (10 + 22 + 15) // 16 * 16
// = 32 and 34 bytes with the header; 11 bytes give a body of 48.
Packets serverPackets(const std::string& lines)
{
    Packets packets;
    std::istringstream out(
        halvane::test::runPython(kPythonPacketWriter, std::vector<uint8_t>(lines.begin(), lines.end())));
    for (std::string line; std::getline(out, line);)
        packets.each.push_back(halvane::test::fromHex(line));
    return packets;
}

// Key bytes 0 to 15 and initial block 100 to 115, the same as range(16) and range(100, 116) in the
// script. A new object is made per call because a cryptor carries its chain position and cannot be
// shared between two streams.
YSmartPtr<YAESCryptorCBC> serverCryptor()
{
    uint8_t key[16], iv[16];
    for (int i = 0; i < 16; ++i) {
        key[i] = uint8_t(i);
        iv[i] = uint8_t(100 + i);
    }
    return YAESCryptorCBC::cryptorWithKey(key, 128, iv);
}

YSmartPtr<RFBAppleEncryptedInputStream> decrypting(ScriptedStream* inner)
{
    return YMake<RFBAppleEncryptedInputStream>(inner, serverCryptor().get());
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(RFBAppleEncryptedInputStream, AssemblesAHeaderArrivingAsSingleBytes)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> payload = patternBytes(11);
    // The 11 payload bytes make 50 bytes on the wire, released as 1, then 1, then 48.
    auto inner = YMake<ScriptedStream>(serverPackets(payloadLine(payload)).all(), std::vector<size_t>{1, 2});
    auto stream = decrypting(inner.get());
    uint8_t out[64];
    // Starts at 99 so that the check for 0 proves read resets the count even when it has nothing
    // to give.
    uint64_t count = 99;
    EXPECT_EQ(stream->read(out, sizeof out, &count), kYResultSocketEmpty);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream->waitForBytes(1), kYResultOK);
    // The header is complete by now, but none of the body has been released, so the answer is -102
    // again.
    EXPECT_EQ(stream->read(out, sizeof out, &count), kYResultSocketEmpty);
    EXPECT_EQ(stream->waitForBytes(1), kYResultOK);
    ASSERT_EQ(stream->read(out, sizeof out, &count), kYResultOK);
    EXPECT_EQ(hex(out, count), hex(payload.data(), payload.size()));
}

TEST(RFBAppleEncryptedInputStream, EverySplitIsAssembledWithoutSpinning)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> first = patternBytes(10, 1), second = patternBytes(40, 2);
    const std::vector<uint8_t> wire = serverPackets(payloadLine(first) + payloadLine(second)).all();
    const std::vector<uint8_t> expected = joined({first, second});
    // The packets take 34 and 66 bytes, so the split runs from 1 to 99 and falls inside each
    // header, inside each body and on every border between them.
    for (size_t split = 1; split < wire.size(); ++split) {
        auto inner = YMake<ScriptedStream>(wire, std::vector<size_t>{split});
        auto stream = decrypting(inner.get());
        std::vector<uint8_t> got(expected.size());
        uint64_t count = 0;
        ASSERT_EQ(stream->readFully(got.data(), got.size(), &count), kYResultOK) << split;
        EXPECT_TRUE(got == expected) << split;
        // Header and body of two packets, the read that met the split and the one after the wait.
        EXPECT_LE(inner->reads, 8) << split;
        // There is one release point before the end, so a single wait is enough; a second would
        // mean the stream waited while it still had bytes to use.
        EXPECT_LE(inner->waits, 1) << split;
    }
}

TEST(RFBAppleEncryptedInputStream, KeepsWhatAReadDidNotTake)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> payload = patternBytes(10, 5);
    auto inner = YMake<ScriptedStream>(serverPackets(payloadLine(payload)).all(), std::vector<size_t>{});
    auto stream = decrypting(inner.get());
    uint8_t out[10];
    uint64_t count = 0;
    ASSERT_EQ(stream->read(out, 4, &count), kYResultOK);
    ASSERT_EQ(count, 4u);
    const int readsAfterFirst = inner->reads;
    // Six payload bytes still wait, so this returns at once without passing the wait on to the
    // inner stream.
    EXPECT_EQ(stream->waitForBytes(0), kYResultOK);
    // Asks for exactly the six bytes left: a seventh would make read try for another packet and
    // raise the inner stream's read count.
    ASSERT_EQ(stream->read(out + 4, 6, &count), kYResultOK);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(inner->reads, readsAfterFirst); // served from what the packet brought
    EXPECT_EQ(hex(out, 10), hex(payload.data(), payload.size()));
}

TEST(RFBAppleEncryptedInputStream, EachPacketContinuesTheChain)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> first = patternBytes(100, 1), second = patternBytes(200, 2);
    const std::string empty = payloadLine({});
    const Packets packets = serverPackets(payloadLine(first) + empty + payloadLine(second));

    // In sequence: an empty packet between the two is passed over.
    auto inner = YMake<ScriptedStream>(packets.all(), std::vector<size_t>{});
    auto stream = decrypting(inner.get());
    std::vector<uint8_t> got(300);
    uint64_t count = 0;
    ASSERT_EQ(stream->readFully(got.data(), got.size(), &count), kYResultOK);
    EXPECT_TRUE(got == joined({first, second}));

    // The last packet alone, decrypted from the initial block, is refused.
    halvane::test::LogCapture log;
    // Index 2 is the packet with the second payload, as the empty one counts too. Decrypted from
    // the initial block, its first 16 bytes, which hold the payload length, come out wrong, and
    // its digest was made with counter 2 while a new stream expects 0. The test leaves open which
    // check refuses it.
    auto alone = YMake<ScriptedStream>(packets.each[2], std::vector<size_t>{});
    auto lone = decrypting(alone.get());
    EXPECT_EQ(lone->read(got.data(), got.size(), &count), kYResultFail);
    EXPECT_EQ(count, 0u);
}

TEST(RFBAppleEncryptedInputStream, MalformedPacketsFailTheStream)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 32778 bytes make a body of 32800, so only the payload length field is wrong.
    const std::vector<uint8_t> ten = patternBytes(10, 3), largest = patternBytes(32778, 4);
    // The L= cases alter only the clear header: 33 is no multiple of 16, 16 and 0 are below 32,
    // and 32816 is one block above 32800. With n=11 the payload exceeds the 10 bytes that a body
    // of 32 can hold. With n=32769 it would fit, as 32800 - 22 = 32778, but it is above the limit
    // of 32768. The bad digest is 20 zero bytes, encrypted like a real one, so only the comparison
    // can notice it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {payloadLine(ten, "L=33"), "invalid encrypted packet size!"},
        {payloadLine(ten, "L=16"), "invalid encrypted packet size!"},
        {payloadLine(ten, "L=0"), "invalid encrypted packet size!"},
        {payloadLine(ten, "L=32816"), "invalid encrypted packet size!"},
        {payloadLine(ten, "n=11"), "invalid decrypted packet size!"},
        {payloadLine(largest, "n=32769"), "invalid decrypted packet size!"},
        {payloadLine(ten, "digest=bad"), "encrypted stream corruption!"},
    };
    for (const auto& [line, text] : cases) {
        halvane::test::LogCapture log;
        auto inner = YMake<ScriptedStream>(serverPackets(line).all(), std::vector<size_t>{});
        auto stream = decrypting(inner.get());
        uint8_t out[64];
        uint64_t count = 99;
        EXPECT_EQ(stream->read(out, sizeof out, &count), kYResultFail) << line;
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(log.contains("RFBAppleEncryptedInputStream", kYLogLevelWarn, text)) << line;
        // The failure has to last: a further read and a wait both answer -1, so a caller cannot
        // carry on from a lost chain position.
        EXPECT_EQ(stream->read(out, sizeof out, &count), kYResultFail) << line;
        EXPECT_EQ(stream->waitForBytes(0), kYResultFail) << line;
    }

    // The largest payload a server may send (in a body of 32800 bytes) passes.
    const std::vector<uint8_t> most = patternBytes(32768, 5);
    auto inner = YMake<ScriptedStream>(serverPackets(payloadLine(most)).all(), std::vector<size_t>{});
    std::vector<uint8_t> got(most.size());
    uint64_t count = 0;
    ASSERT_EQ(decrypting(inner.get())->readFully(got.data(), got.size(), &count), kYResultOK);
    EXPECT_TRUE(got == most);
}

TEST(RFBAppleEncryptedInputStream, PayloadBeforeAFailureIsStillHandedOut)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> good = patternBytes(10, 6);
    const Packets packets = serverPackets(payloadLine(good) + payloadLine(good, "digest=bad"));
    halvane::test::LogCapture log;
    auto inner = YMake<ScriptedStream>(packets.all(), std::vector<size_t>{});
    auto stream = decrypting(inner.get());
    uint8_t out[64];
    uint64_t count = 0;
    // This read stops as soon as the first packet has brought payload, although 64 bytes were
    // asked for, so the bad packet is not met until the next read.
    ASSERT_EQ(stream->read(out, sizeof out, &count), kYResultOK);
    EXPECT_EQ(hex(out, count), hex(good.data(), good.size()));
    EXPECT_EQ(stream->read(out, sizeof out, &count), kYResultFail);

    // The end of the inner stream in the middle of a packet is the end, not a hang.
    auto cut = YMake<ScriptedStream>(std::vector<uint8_t>(packets.each[0].begin(), packets.each[0].end() - 5),
                                     std::vector<size_t>{});
    // The header promises 32 body bytes and 27 arrive. The inner stream's own end code comes
    // through unchanged, not the -1 of a malformed packet.
    EXPECT_EQ(decrypting(cut.get())->readFully(out, 10, &count), kYResultEOF);
}

TEST(RFBAppleEncryptedInputStream, DecryptionNeedsACryptorAndAStream)
{
    auto inner = YMake<ScriptedStream>(std::vector<uint8_t>{1, 2, 3}, std::vector<size_t>{});
    auto source = YMake<RFBNetworkSource>(inner.get());
    EXPECT_EQ(RFBAppleEncryptedInputStream::startDecryption(source.get(), nullptr), kYResultInvalidArguments);
    // A refused call must leave the source as it was, still reading from its old inner stream.
    EXPECT_EQ(source->innerStream(), inner.get());
    // Both of the next calls give -1 for different reasons: this source exists but has no inner
    // stream to replace, while the last call has no source at all.
    auto bare = YMake<RFBNetworkSource>(nullptr);
    EXPECT_EQ(RFBAppleEncryptedInputStream::startDecryption(bare.get(), serverCryptor().get()), kYResultFail);
    EXPECT_EQ(RFBAppleEncryptedInputStream::startDecryption(nullptr, serverCryptor().get()), kYResultFail);
}

TEST(RFBAppleEncryptedInputStream, TheSourceHandsItsReadAheadToTheDecryption)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> a = patternBytes(3000, 7), b = patternBytes(20000, 8),
                               c = patternBytes(100, 9);
    const std::vector<uint8_t> plain = {'R', 'F', 'B'};
    // Three clear bytes are followed directly by packets of 3026, 20034 and 130 bytes, with
    // nothing to mark where encryption begins.
    const std::vector<uint8_t> wire =
        joined({plain, serverPackets(payloadLine(a) + payloadLine(b) + payloadLine(c)).all()});
    auto inner = YMake<ScriptedStream>(wire, std::vector<size_t>{});
    auto source = YMake<RFBNetworkSource>(inner.get());
    uint8_t head[3];
    ASSERT_EQ(source->readExactly(head, 3), kYResultOK); // reads ahead into the encrypted bytes
    EXPECT_EQ(std::string(head, head + 3), "RFB");
    halvane::test::LogCapture log;
    ASSERT_EQ(RFBAppleEncryptedInputStream::startDecryption(source.get(), serverCryptor().get()), kYResultOK);
    ASSERT_NE(YCastPtr<RFBAppleEncryptedInputStream>(source->innerStream()), nullptr);
    std::vector<uint8_t> got(a.size() + b.size() + c.size());
    // One call spans all three packets. A byte lost or repeated at the switch would shift the
    // first header and with it everything behind, so equal output proves that the read-ahead was
    // passed on whole and in order.
    ASSERT_EQ(source->readExactly(got.data(), got.size()), kYResultOK);
    EXPECT_TRUE(got == joined({a, b, c}));
}

// Our writer and our reader agree over a real socket pair: plain handshake bytes, the switch,
// then encrypted messages of many sizes (up to the largest packet a reader accepts).
TEST(RFBAppleEncryptedInputStream, ReadsWhatTheWriterSentOverASocketPair)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto output = YFileOutputStream::outputStreamWithFileHandle(
        YFileHandlePosix::fileHandleWithFileDescriptor(fds[0], true).get());
    auto input = YFileInputStream::inputStreamWithFileHandle(
        YFileHandlePosix::fileHandleWithFileDescriptor(fds[1], true).get());
    input->setTimeout(10.0);
    // Each end gets its own cryptor from serverCryptor further down; both start at the same
    // initial block and stay in step only while every byte is decrypted in the order it was
    // encrypted.
    auto dest = YMake<RFBNetworkDest>(output.get());
    auto source = YMake<RFBNetworkSource>(input.get());
    halvane::test::LogCapture quiet;

    std::vector<std::vector<uint8_t>> messages;
    // The sizes lie around the 16-byte block, and small messages follow large ones. With its
    // 8-byte header the 32760-byte text makes 32768 bytes, the most payload that one packet may
    // carry.
    for (size_t length : {1u, 15u, 16u, 17u, 1000u, 32760u, 5u, 20000u})
        messages.push_back(patternBytes(length, uint32_t(length)));
    // Writes from a second thread, so that sending can go on while this one reads; the messages
    // need not fit the socket's buffer.
    std::thread writer([&] {
        EXPECT_EQ(dest->sendProtocolVersionMessage(3, 889), kYResultOK);
        EXPECT_EQ(dest->startEncryption(serverCryptor().get()), kYResultOK);
        for (const auto& m : messages)
            EXPECT_EQ(dest->sendClientCutTextMessage(m.data(), uint32_t(m.size())), kYResultOK);
    });
    // The version message is exactly 12 bytes and goes out in clear. Reading just these before the
    // switch matters, since whatever the source hands out afterwards comes from decrypted packets.
    uint8_t version[12];
    ASSERT_EQ(source->readExactly(version, sizeof version), kYResultOK);
    EXPECT_EQ(std::string(version, version + 12), "RFB 003.889\n");
    ASSERT_EQ(RFBAppleEncryptedInputStream::startDecryption(source.get(), serverCryptor().get()), kYResultOK);
    for (const auto& m : messages) {
        uint8_t header[8];
        ASSERT_EQ(source->readExactly(header, sizeof header), kYResultOK);
        // Eight hex digits cover the first four bytes: message type 6 and three zero bytes of
        // padding. The length in the other four is not compared here.
        EXPECT_EQ(hex(header, 8).substr(0, 8), "06000000");
        std::vector<uint8_t> got(m.size());
        ASSERT_EQ(source->readExactly(got.data(), got.size()), kYResultOK);
        EXPECT_TRUE(got == m) << m.size();
    }
    writer.join();
}

TEST(RFBClientMessageName, NamesTheKnownTypes)
{
    // Besides known types, the list has numbers that lie between them, the one right after 34, and
    // a negative one; these must give "Unknown".
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "RFB_SetPixelFormat"},
        {6, "RFB_ClientCutText"},
        {7, "Apple_NOP"},
        {16, "Apple_EncryptedEvent"},
        {23, "Apple_GestureEvent"},
        {34, "Apple_FileCopy"},
        {15, "Unknown"},
        {19, "Unknown"},
        {24, "Unknown"},
        {30, "Unknown"},
        {35, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(RFBClientMessageName(type), name) << type;
}

} // namespace
