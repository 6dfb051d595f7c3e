/*
 * Runs the message writer against streams that record, delay or fail, and compares the bytes that
 * leave with layouts written out by hand. Table-driven cases pair a name with a function that
 * sends one message, and each case gets its own recorder and writer, so a wire starts empty.
 * Encrypted events, compressed scraps and encrypted packets are decoded by Python scripts, so the
 * writer is not checked against its own library. Further tests cover a failing stream, two threads
 * sending at once, a buffer held back by a gate, and a cancel during a blocked socket write.
 */
#include "Engine/RFB/RFBNetworkDest.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using halvane::test::hex;
using halvane::test::patternBytes;

namespace {

// Keeps every write as it came, in order.
class RecordingStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    YResult write(const void* bytes, uint64_t length) override
    {
        // Held for the recording only. Tests read the vectors without it, after the sending
        // threads have been joined or the buffer flushed.
        std::lock_guard<std::mutex> lock(recordMutex);
        const auto* in = static_cast<const uint8_t*>(bytes);
        // The same bytes are kept twice: here split by call, to count writes and see packet sizes,
        // and in the wire joined up, as the far side would read them.
        writes.emplace_back(in, in + length);
        wire.insert(wire.end(), in, in + length);
        // The bytes are recorded before the failure is reported, so a failing write still shows up
        // as an attempt.
        return failWith;
    }
    void* cast(YClassName name) const override
    {
        // Answers for its own class name and leaves other names to the base. The subclasses below
        // declare no name of their own and so share this one.
        return name == kClassName ? self() : YOutputStream::cast(name);
    }

    std::mutex recordMutex;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<uint8_t> wire;
    // Result handed back by every write; a test sets it to an error to play a broken connection.
    YResult failWith = kYResultOK;
};
const YClassName RecordingStream::kClassName = "RFBNetworkDestTest.RecordingStream";

// Hex with optional spaces, as the layouts are written below.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    // Only the space character is dropped; other characters go on to the hex decoder unchanged.
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    return halvane::test::fromHex(digits);
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    // The left operand was taken by value, so appending to it leaves the caller's vector
    // untouched.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> repeated(size_t count, uint8_t value)
{
    // Parentheses select the count-and-value constructor; braces would be read as a list of two
    // elements.
    return std::vector<uint8_t>(count, value);
}

YSmartPtr<YString> text(const std::string& s)
{
    // The string is handed over as a C string, so a zero byte inside it would end the text early.
    return YString::stringWithUTF8String(s.c_str());
}

YSmartPtr<YData> data(const std::string& s)
{
    // The length is passed along with the pointer, so zero bytes in the string count as data,
    // unlike in the text helper above.
    return YData::dataWithBytes(s.data(), s.size());
}

// One row of the layout table. The expected bytes are the complete wire content, however many
// writes the message took.
struct LayoutCase {
    const char* name;
    std::function<YResult(RFBNetworkDest&)> send;
    std::vector<uint8_t> expected;
};

std::vector<LayoutCase> layoutCases()
{
    // Static because the lambdas below capture nothing and run after this function has returned; a
    // plain local could not be used there. The -239 shows that negative encodings go out in two's
    // complement, as ffffff11.
    static const std::vector<int32_t> encodings = {0, -239, 1011};
    static const std::vector<int32_t> commands = {0, 1, 2, 3, 20};
    const std::vector<uint8_t> name = bytesOf("48616c76616e65"); // "Halvane"
    // Length fields count what follows them. In session select, 0048 is 72: 2 + 4 + 1 + 1 bytes
    // and a 64-byte name field, 7 letters and 57 zeros. In gesture start, 000c is 12: 2 + 2 + 4 +
    // 2 + 2. The UltraVNC clipboard length is negative and includes the 4 flag bytes: -4
    // (fffffffc) without data, -7 (fffffff9) with three bytes. That sign is what tells it apart
    // from ordinary cut text, which shares type 06.
    return {
        {"version 3.889", [](auto& d) { return d.sendProtocolVersionMessage(3, 889); },
         bytesOf("524642 20 303033 2e 383839 0a")},
        {"version 3.8", [](auto& d) { return d.sendProtocolVersionMessage(3, 8); },
         bytesOf("524642 20 303033 2e 303038 0a")},
        {"security", [](auto& d) { return d.sendSecurityMessage(30); }, bytesOf("1e")},
        {"client init", [](auto& d) { return d.sendClientInitMessage(1); }, bytesOf("01")},
        {"session select", [](auto& d) { return d.sendAppleSessionSelectMessage(5); },
         bytesOf("0048 0001 00000000 05 00") + name + repeated(57, 0)},
        {"set pixel format", [](auto& d) { return d.sendSetPixelFormatMessage(RFBPixelFormat{}); },
         bytesOf("00 000000 20 18 00 01 00ff 00ff 00ff 00 08 10 000000")},
        {"set encodings", [](auto& d) { return d.sendSetEncodingsMessage(encodings); },
         bytesOf("02 00 0003 00000000 ffffff11 000003f3")},
        {"update request",
         [](auto& d) { return d.sendFramebufferUpdateRequestMessage(1, 2, 640, 480, true); },
         bytesOf("03 01 0001 0002 0280 01e0")},
        {"key", [](auto& d) { return d.sendKeyEventMessage(0xff0d, true); }, bytesOf("04 01 0000 0000ff0d")},
        {"pointer", [](auto& d) { return d.sendPointerEventMessage(5, 300, 400); },
         bytesOf("05 05 012c 0190")},
        {"cut text", [](auto& d) { return d.sendClientCutTextMessage("hi", 2); },
         bytesOf("06 000000 00000002 6869")},
        {"cut text empty", [](auto& d) { return d.sendClientCutTextMessage(nullptr, 0); },
         bytesOf("06 000000 00000000")},
        {"ultra scale", [](auto& d) { return d.sendUltraSetScaleFactorMessage(2); }, bytesOf("08 02 0000")},
        {"ultra clipboard without data",
         [](auto& d) { return d.sendUltraExtendedClipboardMessage(0x10000001, nullptr); },
         bytesOf("06 000000 fffffffc 10000001")},
        {"ultra clipboard with data",
         [](auto& d) { return d.sendUltraExtendedClipboardMessage(0x10000001, data("abc").get()); },
         bytesOf("06 000000 fffffff9 10000001 616263")},
        {"server scaling", [](auto& d) { return d.sendAppleSetServerScalingMessage(0.5); },
         bytesOf("08 00 3fe0000000000000")},
        {"auto update off", [](auto& d) { return d.sendAppleAutoFramebufferUpdateMessage(0, 1, 2, 3, 4); },
         bytesOf("09 00 0001 ffffffff 0001 0002 0003 0004")},
        {"auto update on", [](auto& d) { return d.sendAppleAutoFramebufferUpdateMessage(1, 1, 2, 3, 4); },
         bytesOf("09 00 0001 00000000 0001 0002 0003 0004")},
        {"set mode", [](auto& d) { return d.sendAppleSetModeMessage(3); }, bytesOf("0a 00 0003")},
        {"clipboard request", [](auto& d) { return d.sendAppleClipboardRequestMessage(true, 0x12345678); },
         bytesOf("0b 01 0000 12345678")},
        {"visibility",
         [](auto& d) { return d.sendAppleChangeSessionVisibilityMessage(1, text("abc").get()); },
         bytesOf("0c 00 0001 0003 616263")},
        {"visibility without text",
         [](auto& d) { return d.sendAppleChangeSessionVisibilityMessage(0, nullptr); },
         bytesOf("0c 00 0000 0000")},
        {"visibility cut to 512",
         [](auto& d) {
             // 600 one-byte characters are over the limit, so the length field reads 0200, which
             // is 512, and exactly that many bytes follow.
             return d.sendAppleChangeSessionVisibilityMessage(1, text(std::string(600, 'x')).get());
         },
         bytesOf("0c 00 0001 0200") + repeated(512, 'x')},
        // A character that would straddle the cut is left out whole.
        {"visibility cut at a character",
         [](auto& d) {
             // The last character takes two bytes, 513 in all. Cutting at 512 would leave half of
             // it, so the text ends at 511 (01ff) and the length field gives the shortened size.
             return d.sendAppleChangeSessionVisibilityMessage(1,
                                                              text(std::string(511, 'x') + "\xc3\xa9").get());
         },
         bytesOf("0c 00 0001 01ff") + repeated(511, 'x')},
        {"set display", [](auto& d) { return d.sendAppleSetDisplayMessage(0xaabbccdd, true); },
         bytesOf("0d 01 0000 aabbccdd")},
        {"drag event", [](auto& d) { return d.sendAppleDragEventMessage(0x01020304); },
         bytesOf("0e 000000 01020304")},
        {"set encryption 2", [](auto& d) { return d.sendAppleSetEncryptionMessage(2, 1); },
         bytesOf("12 00 0002 0001 0000")},
        {"set encryption 1", [](auto& d) { return d.sendAppleSetEncryptionMessage(1, 1); },
         bytesOf("12 00 0001 0001 0001 00000001")},
        {"visibility 2", [](auto& d) { return d.sendAppleChangeSessionVisibility2Message(7); },
         bytesOf("14 00 0004 0000 0007")},
        {"auto pasteboard", [](auto& d) { return d.sendAppleAutoPasteboardMessage(1); },
         bytesOf("15 00 0001 00000000")},
        {"gesture start", [](auto& d) { return d.sendAppleGestureStartMessage(9, 10, 20); },
         bytesOf("17 00 000c 0001 0001 00000009 000a 0014")},
        {"gesture end", [](auto& d) { return d.sendAppleGestureEndMessage(9, 10, 20); },
         bytesOf("17 00 000c 0001 0002 00000009 000a 0014")},
        {"gesture magnify", [](auto& d) { return d.sendAppleGestureMagnifyMessage(10, 20, 1.5); },
         bytesOf("17 00 0010 0001 0003 3ff8000000000000 000a 0014")},
        {"gesture smart magnify", [](auto& d) { return d.sendAppleGestureSmartMagnifyMessage(10, 20); },
         bytesOf("17 00 0008 0001 0004 000a 0014")},
        {"gesture rotation", [](auto& d) { return d.sendAppleGestureRotationMessage(10, 20, -2.0); },
         bytesOf("17 00 0010 0001 0005 c000000000000000 000a 0014")},
        {"gesture page swipe",
         [](auto& d) { return d.sendAppleGesturePageSwipeMessage(1, 2, 3, 4, 10, 1, 2, 3, 4, 5, 6, 20); },
         bytesOf("17 00 0030 0001 0006 00000001 00000002 3f800000 40000000 40400000 40800000 40a00000 "
                 "40c00000 00000003 00000004 000a 0014")},
        {"gesture lookup", [](auto& d) { return d.sendAppleGestureLookupMessage(10, 20); },
         bytesOf("17 00 0008 0001 0007 000a 0014")},
        {"gesture 8", [](auto& d) { return d.sendAppleGesture8Message(1, 2, 3, 4, 5, 1, 2, 3); },
         bytesOf("17 00 0020 0001 0008 3f800000 40000000 40400000 00000001 00000002 00000003 0004 0005")},
        {"gesture 11",
         [](auto& d) {
             // Each value equals its position, so a swapped or wrongly sized field shows at once.
             // The length 0036 is 54: 4 bytes of version and kind, three 16-bit fields, ten 32-bit
             // ones and two more 16-bit ones (6 + 40 + 4).
             return d.sendAppleGesture11Message({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
         },
         bytesOf("17 00 0036 0001 000b 0001 0002 0003 00000004 00000005 00000006 00000007 00000008 00000009 "
                 "0000000a 0000000b 0000000c 0000000d 000e 000f")},
        {"drop event without data", [](auto& d) { return d.sendAppleDropEventMessage(7, nullptr); },
         bytesOf("20 000000 00000007 00000000 00000000")},
        {"viewer info",
         [](auto& d) {
             // The commands become a 32-byte bitmap with the highest bit first. Numbers 0 to 3
             // fill the top half of byte 0 (f0); number 20 is byte 2, bit 4 from the top (08); 29
             // zero bytes complete it. The length 003e is 62: 2 + 7 × 4 + 32.
             return d.sendAppleViewerInfoMessage({1, 2, 1, 3, 0, 10, 9, 2}, commands);
         },
         bytesOf("21 00 003e 0001 00000002 00000001 00000003 00000000 0000000a 00000009 00000002 f0 00 08") +
             repeated(29, 0)},
        {"file copy",
         [](auto& d) { return d.sendAppleFileTransferMessage(1, 5, 0x11223344, data("xyz").get()); },
         bytesOf("22 00 0000000b 0001 0005 11223344 78797a")},
        {"file copy without payload",
         [](auto& d) { return d.sendAppleFileTransferMessage(1, 5, 0x11223344, nullptr); },
         bytesOf("22 00 00000008 0001 0005 11223344")},
        {"rich available",
         [](auto& d) {
             // The two types are joined by one tab (09), so their length field counts 1 + 1 + 2 =
             // 4 bytes.
             auto types = YArray::arrayWithObjects({text("a").get(), text("bc").get()});
             return d.sendRichClipboardAvailableMessage(5, text("n").get(), types.get());
         },
         bytesOf("83 000000 00000005 00000001 6e 00000004 61 09 6263")},
        {"rich request",
         [](auto& d) { return d.sendRichClipboardRequestMessage(6, text("x").get(), nullptr); },
         bytesOf("84 000000 00000006 00000001 78 00000000")},
        {"rich data",
         [](auto& d) {
             // The absent first text still takes up its four length bytes, as zero, so the reader
             // can find the fields after it.
             return d.sendRichClipboardDataMessage(7, nullptr, text("y").get(), data("zz").get());
         },
         bytesOf("85 000000 00000007 00000000 00000001 79 00000002 7a7a")},
    };
}

TEST(RFBNetworkDest, EveryMessageHasItsLayout)
{
    for (const LayoutCase& c : layoutCases()) {
        auto recorder = YMake<RecordingStream>();
        // The writer retains the stream, while the test keeps its own reference to read the
        // recording afterwards.
        auto dest = YMake<RFBNetworkDest>(recorder.get());
        // A non-fatal check, so one wrong layout does not hide the results of the rows after it.
        EXPECT_EQ(c.send(*dest), kYResultOK) << c.name;
        // Compared as hex text, so a mismatch prints both byte strings in the notation of the
        // table.
        EXPECT_EQ(hex(recorder->wire.data(), recorder->wire.size()),
                  hex(c.expected.data(), c.expected.size()))
            << c.name;
    }
}

TEST(RFBNetworkDest, RefusedMessagesWriteNothing)
{
    YSmartPtr<YAESCryptorECB> noCryptor;
    // The first number past the bitmap, which has 256 bits for commands 0 to 255.
    const std::vector<int32_t> badCommand = {256};
    // Each function compares the result with the refusal code of its own case and turns it into 0
    // for a match or -99 for anything else, so one loop can check cases with different codes.
    const std::vector<std::pair<const char*, std::function<YResult(RFBNetworkDest&)>>> cases = {
        {"empty encodings", [](auto& d) { return d.sendSetEncodingsMessage({}) == kYResultFail ? 0 : -99; }},
        {"key without cryptor",
         [](auto& d) {
             return d.sendAppleEncryptedKeyEventMessage(nullptr, true, 'a', 0, 0, 0) == kYResultNotReady
                        ? 0
                        : -99;
         }},
        {"pointer without cryptor",
         [](auto& d) {
             return d.sendAppleEncryptedPointerEventMessage(nullptr, 1, 2, 3, 4) == kYResultNotReady ? 0
                                                                                                     : -99;
         }},
        {"rich data without data",
         [](auto& d) {
             return d.sendRichClipboardDataMessage(1, nullptr, nullptr, nullptr) == kYResultInvalidArguments
                        ? 0
                        : -99;
         }},
        {"command out of range",
         [&](auto& d) {
             // The values are all zero and play no part; the command alone causes the refusal. The
             // list is captured by reference and outlives the loop that uses it.
             return d.sendAppleViewerInfoMessage({}, badCommand) == kYResultInvalidArguments ? 0 : -99;
         }},
        {"version out of range",
         [](auto& d) { return d.sendProtocolVersionMessage(3, 1000) == kYResultInvalidArguments ? 0 : -99; }},
    };
    for (const auto& [name, send] : cases) {
        auto recorder = YMake<RecordingStream>();
        auto dest = YMake<RFBNetworkDest>(recorder.get());
        EXPECT_EQ(send(*dest), 0) << name;
        // The recorder keeps even the bytes of a failed write, so an empty wire proves that the
        // arguments were checked before the first byte was sent.
        EXPECT_TRUE(recorder->wire.empty()) << name;
    }
}

TEST(RFBNetworkDest, EncryptedEventsCarryTheirBlocks)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The key bytes 1 to 16 must stay the same as range(1, 17) in the Python script below, or the
    // decrypted block will not match.
    auto cryptor = YAESCryptorECB::cryptorWithKey(key, 128);
    struct Case {
        const char* name;
        std::function<YResult(RFBNetworkDest&)> send;
        // Expected second byte of the message, sent in the clear ahead of the block: 1 for the key
        // event with a keyboard type, 0 for the other two cases.
        uint8_t flag;
        // The 16 bytes before encryption.
        std::vector<uint8_t> block;
    };
    // In the key blocks the time delta follows the keysym: 1234 is 000004d2. With keyboard type 0
    // the last six bytes stay zero, even though key code 36 is passed. The pointer block has
    // another order: six zero bytes, the time delta, ff, the button mask, then x and y.
    const std::vector<Case> cases = {
        {"key with keyboard type",
         [&](auto& d) { return d.sendAppleEncryptedKeyEventMessage(cryptor.get(), true, 0x61, 40, 0, 1234); },
         1, bytesOf("ff 01 00000061 000004d2 0000 0028 0000")},
        {"key without keyboard type",
         [&](auto& d) { return d.sendAppleEncryptedKeyEventMessage(cryptor.get(), false, 0xff0d, 0, 36, 7); },
         0, bytesOf("ff 00 0000ff0d 00000007 0000 00000000")},
        {"pointer",
         [&](auto& d) { return d.sendAppleEncryptedPointerEventMessage(cryptor.get(), 3, 100, 200, 9); }, 0,
         bytesOf("000000000000 00000009 ff 03 0064 00c8")},
    };
    for (const Case& c : cases) {
        auto recorder = YMake<RecordingStream>();
        auto dest = YMake<RFBNetworkDest>(recorder.get());
        ASSERT_EQ(c.send(*dest), kYResultOK) << c.name;
        // One type byte, one flag byte and one AES block. The check is fatal because the lines
        // after it index into the wire.
        ASSERT_EQ(recorder->wire.size(), 18u) << c.name;
        EXPECT_EQ(recorder->wire[0], 16) << c.name;
        EXPECT_EQ(recorder->wire[1], c.flag) << c.name;
        // A second opinion on the block: Python's AES in ECB mode.
        HALVANE_REQUIRE_TOOL("python3");
        // The script skips the two clear bytes and decrypts exactly one block; no padding is
        // removed, so all 16 bytes are compared.
        const std::string plain = halvane::test::trimmed(halvane::test::runPython(
            "import sys\n"
            "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
            "d = Cipher(algorithms.AES(bytes(range(1, 17))), modes.ECB()).decryptor()\n"
            "print((d.update(open(sys.argv[1], \"rb\").read()[2:]) + d.finalize()).hex())\n",
            recorder->wire));
        EXPECT_EQ(plain, hex(c.block.data(), c.block.size())) << c.name;
    }
}

// Checks the header of a scrap message and inflates its body with Python's zlib.
void expectScrapBody(const std::vector<uint8_t>& wire, uint8_t type, const std::vector<uint8_t>& scrap)
{
    // The scrap header is 16 bytes long. A fatal check in a helper leaves only the helper, and the
    // calling test goes on.
    ASSERT_GE(wire.size(), 16u);
    EXPECT_EQ(wire[0], type);
    auto u32 = [&](size_t at) {
        return uint32_t(wire[at]) << 24 | uint32_t(wire[at + 1]) << 16 | uint32_t(wire[at + 2]) << 8 |
               wire[at + 3];
    };
    // Offset 8 holds the size before compression and offset 12 the size after it. The second must
    // account for all bytes behind the header, so trailing bytes would be noticed.
    EXPECT_EQ(u32(8), scrap.size());
    EXPECT_EQ(u32(12), wire.size() - 16);
    // A decompression object returns what it could decode even if the stream has no end marker,
    // where zlib.decompress would raise an error. Missing data is caught by the comparison below.
    const std::string inflated = halvane::test::trimmed(halvane::test::runPython(
        "import sys, zlib\n"
        "print(zlib.decompressobj().decompress(open(sys.argv[1], \"rb\").read()[16:]).hex())\n",
        wire));
    EXPECT_EQ(inflated, hex(scrap.data(), scrap.size()));
}

TEST(RFBNetworkDest, ScrapBodiesInflateToTheScrap)
{
    HALVANE_REQUIRE_TOOL("python3");
    // From a single byte, where the compressed form is longer than the scrap, up to 200,000 bytes.
    for (size_t length : {1u, 1000u, 200000u}) {
        const std::vector<uint8_t> scrap = patternBytes(length, uint32_t(length));
        auto scrapData = YData::dataWithBytes(scrap.data(), scrap.size());

        auto recorder = YMake<RecordingStream>();
        auto dest = YMake<RFBNetworkDest>(recorder.get());
        ASSERT_EQ(dest->sendAppleClipboardSendMessage(scrapData.get(), true), kYResultOK);
        EXPECT_EQ(recorder->wire[2], 1); // only promises
        expectScrapBody(recorder->wire, 31, scrap);

        // A recorder of its own, so that the header offsets of the drop message count from 0
        // again.
        auto dropRecorder = YMake<RecordingStream>();
        auto dropDest = YMake<RFBNetworkDest>(dropRecorder.get());
        ASSERT_EQ(dropDest->sendAppleDropEventMessage(0x0a0b0c0d, scrapData.get()), kYResultOK);
        // The session id sits in bytes 4 to 7, a part of the header that the shared helper does
        // not look at.
        EXPECT_EQ(hex(dropRecorder->wire.data() + 4, 4), "0a0b0c0d");
        expectScrapBody(dropRecorder->wire, 32, scrap);
    }
}

TEST(RFBNetworkDest, AFailedHeaderEndsTheMessage)
{
    auto recorder = YMake<RecordingStream>();
    recorder->failWith = kYResultSocketResetByPeer;
    auto dest = YMake<RFBNetworkDest>(recorder.get());
    EXPECT_EQ(dest->sendClientCutTextMessage("hello", 5), kYResultSocketResetByPeer);
    // Cut text goes out as a header write and a body write. The one recorded write is the header,
    // so the body was not attempted after the error.
    EXPECT_EQ(recorder->writes.size(), 1u);
}

// A recorder that lets other threads in between its writes, so interleaving would show.
class YieldingRecorder : public RecordingStream {
public:
    YResult write(const void* bytes, uint64_t length) override
    {
        // Giving up the processor before each write invites the other thread in between a header
        // and its body. Only a lock held across both writes keeps them together.
        std::this_thread::yield();
        return RecordingStream::write(bytes, length);
    }
};

TEST(RFBNetworkDest, MessagesOfTwoThreadsNeverInterleave)
{
    halvane::test::LogCapture quiet;
    auto recorder = YMake<YieldingRecorder>();
    auto dest = YMake<RFBNetworkDest>(recorder.get());
    constexpr int kMessages = 300;
    auto writer = [&](char fill) {
        for (int i = 0; i < kMessages; ++i) {
            // Lengths run from 1 to 37 and repeat, so message boundaries keep shifting and no body
            // is empty, which the parser below relies on.
            const std::string body(size_t(1 + i % 37), fill);
            EXPECT_EQ(dest->sendClientCutTextMessage(body.data(), uint32_t(body.size())), kYResultOK);
            // The fill letter doubles as the button mask, so the pointer message also tells which
            // thread sent it.
            EXPECT_EQ(dest->sendPointerEventMessage(uint8_t(fill), uint16_t(i), 0), kYResultOK);
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    // Both threads must have ended before the wire is read, since the parser takes no lock.
    a.join();
    b.join();

    // The far side's parser: every message must be whole and of one writer.
    const std::vector<uint8_t>& w = recorder->wire;
    size_t at = 0;
    int cutTexts = 0, pointers = 0;
    while (at < w.size()) {
        // The type byte decides how far to step: 8 bytes plus the text for cut text, 6 for a
        // pointer event. Fill letters are 65 and 66, so a body byte found where a type belongs is
        // neither 6 nor 5 and fails the check in the other branch.
        if (w[at] == 6) {
            ASSERT_LE(at + 8, w.size());
            const uint32_t length = uint32_t(w[at + 4]) << 24 | w[at + 5] << 16 | w[at + 6] << 8 | w[at + 7];
            ASSERT_LE(at + 8 + length, w.size());
            ASSERT_GT(length, 0u);
            const uint8_t fill = w[at + 8];
            ASSERT_TRUE(fill == 'A' || fill == 'B') << "at " << at;
            // A single foreign byte inside the body would mean that the other thread wrote in the
            // middle of this message.
            for (uint32_t i = 0; i < length; ++i)
                ASSERT_EQ(w[at + 8 + i], fill) << "at " << at;
            at += 8 + length;
            ++cutTexts;
        } else {
            ASSERT_EQ(w[at], 5) << "at " << at;
            ASSERT_TRUE(w[at + 1] == 'A' || w[at + 1] == 'B');
            at += 6;
            ++pointers;
        }
    }
    // Two threads with 300 rounds each give 600 messages of each kind, so none was lost.
    EXPECT_EQ(cutTexts, 2 * kMessages);
    EXPECT_EQ(pointers, 2 * kMessages);
}

// A destination whose writes wait until the test opens the gate.
class GatedStream : public RecordingStream {
public:
    YResult write(const void* bytes, uint64_t length) override
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        // The condition is tested again on each wake-up, and since the gate never closes again,
        // later writes pass without waiting.
        gateChanged.wait(lock, [&] { return open; });
        // The gate's lock is given up before recording, which uses a mutex of its own.
        lock.unlock();
        return RecordingStream::write(bytes, length);
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        // Changed under the mutex, so a writer cannot miss the notification between testing the
        // flag and going to sleep.
        open = true;
        gateChanged.notify_all();
    }

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
};

TEST(RFBNetworkDest, DrainedWhenTheBufferIsEmpty)
{
    // A stream without a buffer has nothing that could wait in it, so it counts as drained.
    EXPECT_TRUE(YMake<RFBNetworkDest>(YMake<RecordingStream>().get())->isOutputDrained());

    auto gate = YMake<GatedStream>();
    auto buffer = YMake<YDestStreamingBuffer>(gate.get(), 32768);
    auto dest = YMake<RFBNetworkDest>(buffer.get());
    EXPECT_TRUE(dest->isOutputDrained());
    // This returns although the gate is shut, because the 8 bytes of the message only go into the
    // buffer.
    ASSERT_EQ(dest->sendKeyEventMessage('a', true), kYResultOK);
    EXPECT_FALSE(dest->isOutputDrained());
    // The gate has to open before the flush, because the buffered bytes cannot get past it while
    // it is shut.
    gate->release();
    ASSERT_EQ(buffer->flush(), kYResultOK);
    EXPECT_TRUE(dest->isOutputDrained());
    EXPECT_EQ(gate->wire.size(), 8u);
    buffer->close();
}

TEST(RFBNetworkDest, CancelEndsAWriteBlockedOnAFullPeer)
{
    namespace sockets = halvane::test::sockets;
    sockets::StreamPair pair = sockets::loopbackPair();
    // Fatal, because both ends are dereferenced below.
    ASSERT_TRUE(pair.client && pair.server);
    auto stream = YSocketOutputStream::streamWithSocket(pair.client.get());
    auto dest = YMake<RFBNetworkDest>(stream.get());
    // Far more than the socket buffers hold while the peer reads nothing.
    std::vector<uint8_t> big(64u << 20, 'x');
    // Written by the writer thread and read here only after the join, which makes the plain
    // variable sufficient.
    YResult result = 0;
    std::thread writer([&] { result = dest->sendClientCutTextMessage(big.data(), uint32_t(big.size())); });
    // The first bytes arriving show the write is under way (and stuck behind the unread rest).
    ASSERT_EQ(sockets::readRaw(pair.server->descriptor(), 1).size(), 1u);
    // The blocked thread is still inside its message and holds the writer's mutex, so this call
    // can only help if it does not wait for that mutex.
    dest->cancel();
    writer.join();
    EXPECT_EQ(result, kYResultCancelled);
}

// Decrypts what the writer sent, chain and counter running on, and checks every packet: its
// length, its padding, its digest. Prints "L n" and the payload of each packet, one a line.
const char* kPythonPacketReader =
    "import sys, hashlib\n"
    "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
    "d = Cipher(algorithms.AES(bytes(range(16))), modes.CBC(bytes(range(100, 116)))).decryptor()\n"
    "w = open(sys.argv[1], \"rb\").read(); at = 0; counter = 0\n"
    "while at < len(w):\n"
    "    L = w[at] * 256 + w[at + 1]; body = d.update(w[at + 2:at + 2 + L]); at += 2 + L\n"
    "    n = body[0] * 256 + body[1]\n"
    "    assert L % 16 == 0 and L == (n + 22 + 15) // 16 * 16 and len(body) == L\n"
    "    digest = hashlib.sha1(counter.to_bytes(4, \"big\") + body[:L - 20]).digest()\n"
    "    print(L, n, \"ok\" if digest == body[L - 20:] else \"bad\", body[2:2 + n].hex()); counter += 1\n";

TEST(RFBNetworkDest, EncryptedWritesAreCheckedPackets)
{
    HALVANE_REQUIRE_TOOL("python3");
    uint8_t key[16], iv[16];
    // The key becomes 0 to 15 and the initialization vector 100 to 115, the same ranges the Python
    // reader uses.
    for (int i = 0; i < 16; ++i) {
        key[i] = uint8_t(i);
        iv[i] = uint8_t(100 + i);
    }
    auto recorder = YMake<RecordingStream>();
    auto dest = YMake<RFBNetworkDest>(recorder.get());
    // Sent before the switch to show that the packet counter does not include plain writes: the
    // reader expects the first encrypted packet to carry counter 0.
    ASSERT_EQ(dest->sendKeyEventMessage('q', true), kYResultOK); // still plain
    ASSERT_EQ(dest->startEncryption(YAESCryptorCBC::cryptorWithKey(key, 128, iv).get()), kYResultOK);
    // The reader parses the wire as packets from its first byte, so the plain message has to go.
    recorder->wire.clear();
    recorder->writes.clear();

    // A packet adds 2 length bytes and a 20-byte SHA-1 digest, then is filled up to a multiple of
    // 16. Ten bytes fit exactly (10 + 22 = 32), while eleven need the next size, 48.
    const std::vector<uint8_t> five = patternBytes(5, 1), ten = patternBytes(10, 2),
                               eleven = patternBytes(11, 3);
    // More than one packet can hold, so this write has to be split.
    const std::vector<uint8_t> big = patternBytes(70000, 4);
    for (const auto* message : {&five, &ten, &eleven, &big})
        ASSERT_EQ(dest->write(message->data(), message->size()), kYResultOK);
    ASSERT_EQ(dest->sendClientCutTextMessage("hi", 2), kYResultOK);

    // Three short writes make one packet each, the big one two, and the cut text two, for its
    // header and its body.
    ASSERT_EQ(recorder->writes.size(), 7u);
    // The 32 encrypted bytes follow a 2-byte length that stays in the clear.
    EXPECT_EQ(recorder->writes[0].size(), 34u);
    EXPECT_EQ(recorder->writes[1].size(), 34u);
    EXPECT_EQ(recorder->writes[2].size(), 50u);

    std::ostringstream expected;
    // Builds the line the Python script prints for a packet: encrypted length, payload length,
    // digest verdict and payload in hex.
    auto line = [&](size_t L, const std::vector<uint8_t>& payload) {
        expected << L << ' ' << payload.size() << " ok " << hex(payload.data(), payload.size()) << '\n';
    };
    line(32, five);
    line(32, ten);
    line(48, eleven);
    // 65,498 + 22 is 65,520, the largest multiple of 16 that a 16-bit length can express. The
    // remaining 4,502 bytes need 4,524, which is filled up to 4,528.
    line(65520, std::vector<uint8_t>(big.begin(), big.begin() + 65498));
    line(4528, std::vector<uint8_t>(big.begin() + 65498, big.end()));
    line(32, bytesOf("06 000000 00000002"));
    line(32, bytesOf("6869"));
    // The reader keeps one decryptor and one counter for the whole wire, so a restarted chain, a
    // skipped counter or packets out of order would spoil the lines. The filler is covered by the
    // digest but not printed, because its bytes are random.
    EXPECT_EQ(halvane::test::runPython(kPythonPacketReader, recorder->wire), expected.str());
}

} // namespace
