#include "ZoduDideruz/Sockets/YIOPlistStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/SocketTestSupport.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

class Recorder : public YObject {
public:
    void received(YIOPlistStream*, YObject* object, YResult result)
    {
        results.push_back(result);
        objects.emplace_back(object);
    }
    void sent(YIOPlistStream*, YResult result) { sendResults.push_back(result); }
    std::vector<YResult> results, sendResults;
    std::vector<YSmartPtr<YObject>> objects;
};

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string bytesOfHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

struct Fixture {
    StreamPair pair = loopbackPair();
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<YIOPlistStream> stream = YIOPlistStream::streamWithSocket(loop, pair.server, "test");
    YSmartPtr<Recorder> recorder = YMake<Recorder>();

    void send(const std::string& bytes)
    {
        ASSERT_EQ(::send(pair.client->descriptor(), bytes.data(), bytes.size(), 0),
                  static_cast<ssize_t>(bytes.size()));
    }
    void receive() { stream->receive(YMakeSelectorMethod(recorder.get(), &Recorder::received)); }
    bool receiveOne()
    {
        size_t before = recorder->results.size();
        receive();
        return pumpUntil([&] { return recorder->results.size() > before; }, kBound, loop);
    }
};

YSmartPtr<YString> S(const char* text)
{
    return YString::stringWithUTF8String(text);
}

TEST(YIOPlistStream, SentDictionaryIsFramedAsPythonReadsIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    Fixture f;
    auto dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(S("1.0"), S("clientinfo"));
    f.stream->send(dictionary, YMakeSelectorMethod(f.recorder.get(), &Recorder::sent));
    EXPECT_TRUE(pumpUntil([&] { return !f.recorder->sendResults.empty(); }, kBound, f.loop));
    EXPECT_EQ(f.recorder->sendResults, (std::vector<YResult>{0}));
    std::string wire = readRaw(f.pair.client->descriptor(), 4, kBound);
    ASSERT_EQ(wire.size(), 4u);
    uint32_t length = static_cast<uint8_t>(wire[0]) | static_cast<uint8_t>(wire[1]) << 8 |
                      static_cast<uint8_t>(wire[2]) << 16 |
                      static_cast<uint32_t>(static_cast<uint8_t>(wire[3])) << 24;
    wire += readRaw(f.pair.client->descriptor(), length, kBound);
    int status = -1;
    std::string answer =
        runPython("import plistlib, struct\n"
                  "m = bytes.fromhex('" +
                      hexOf(wire) +
                      "')\n"
                      "(n,) = struct.unpack('<I', m[:4])\n"
                      "assert n == len(m) - 4, (n, len(m))\n"
                      "print(plistlib.loads(m[4:], fmt=plistlib.FMT_BINARY) == {'clientinfo': '1.0'})",
                  &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, "True\n");
}

TEST(YIOPlistStream, MessagesFramedByPythonAreReceivedOneByOne)
{
    HALVANE_REQUIRE_TOOL("python3");
    Fixture f;
    int status = -1;
    // A dictionary whose property list is exactly 300 bytes, then a one-entry dictionary.
    std::string hex =
        runPython("import plistlib, struct\n"
                  "n = 0\n"
                  "while len(plistlib.dumps({'pad': b'x' * n}, fmt=plistlib.FMT_BINARY)) != 300: n += 1\n"
                  "a = plistlib.dumps({'pad': b'x' * n}, fmt=plistlib.FMT_BINARY)\n"
                  "b = plistlib.dumps({'status': 7}, fmt=plistlib.FMT_BINARY)\n"
                  "print((struct.pack('<I', len(a)) + a + struct.pack('<I', len(b)) + b).hex())",
                  &status);
    ASSERT_EQ(status, 0);
    std::string wire = bytesOfHex(hex);
    ASSERT_GT(wire.size(), 304u);
    EXPECT_EQ(hexOf(wire.substr(0, 4)), "2c010000");
    f.send(wire);
    ASSERT_TRUE(f.receiveOne());
    ASSERT_EQ(f.recorder->results[0], 0);
    auto* first = YCastPtr<YDictionary>(f.recorder->objects[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count(), 1u);
    ASSERT_TRUE(f.receiveOne());
    ASSERT_EQ(f.recorder->results[1], 0);
    auto* second = YCastPtr<YDictionary>(f.recorder->objects[1].get());
    ASSERT_NE(second, nullptr);
    auto* status7 = YCastPtr<YNumber>(second->objectForKey(S("status")).get());
    ASSERT_NE(status7, nullptr);
    EXPECT_EQ(status7->intValue(), 7);
}

TEST(YIOPlistStream, BodyThatDoesNotParseFailsAndTheNextIsRead)
{
    Fixture f;
    std::string junk = "not a plist";
    std::string frame = std::string("\x0b\x00\x00\x00", 4) + junk;
    auto dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(S("v"), S("k"));
    // Our own encoding of a good message follows the junk.
    f.send(frame);
    f.stream->send(dictionary, nullptr);
    ASSERT_TRUE(f.receiveOne());
    EXPECT_EQ(f.recorder->results[0], kYResultFail);
    EXPECT_FALSE(f.recorder->objects[0]);
    std::string good = readRaw(f.pair.client->descriptor(), 4);
    ASSERT_EQ(good.size(), 4u);
    good += readRaw(f.pair.client->descriptor(), static_cast<uint8_t>(good[0]) | static_cast<uint8_t>(good[1])
                                                                                     << 8);
    f.send(good);
    ASSERT_TRUE(f.receiveOne());
    EXPECT_EQ(f.recorder->results[1], 0);
    EXPECT_NE(YCastPtr<YDictionary>(f.recorder->objects[1].get()), nullptr);
}

TEST(YIOPlistStream, LengthsAboveTheLimitAreCorruptedWithoutAllocating)
{
    const struct {
        uint64_t maximum;
        std::string header;
    } cases[] = {
        {YIOPlistStream::kDefaultMaximumBodyLength, std::string("\xff\xff\xff\xff", 4)},
        {YIOPlistStream::kDefaultMaximumBodyLength, std::string("\x01\x00\x00\x01", 4)}, // 16 MiB + 1
        {0, std::string("\x65\x00\x00\x00", 4)},                                         // no limit: waits
        {100, std::string("\x65\x00\x00\x00", 4)},                                       // 101 > 100
    };
    for (const auto& c : cases) {
        Fixture f;
        LogCapture capture;
        f.stream->setMaximumBodyLength(c.maximum);
        f.send(c.header);
        f.receive();
        if (c.maximum == 0) {
            // Accepted: the stream now waits for the 101 body bytes.
            EXPECT_TRUE(pumpUntil([&] { return f.pair.server->bytesAvailable() == 0; }, kBound, f.loop));
            pumpPending(f.loop);
            EXPECT_TRUE(f.recorder->results.empty());
            continue;
        }
        EXPECT_TRUE(pumpUntil([&] { return !f.recorder->results.empty(); }, kBound, f.loop));
        EXPECT_EQ(f.recorder->results, (std::vector<YResult>{kYResultFail}));
        EXPECT_TRUE(capture.contains("YIOPlistStream", 3, "corrupted"));
        EXPECT_EQ(f.loop->sourceCount(), 0);
    }
}

TEST(YIOPlistStream, TruncatedBodyThenCloseIsEOF)
{
    Fixture f;
    f.send(std::string("\x10\x00\x00\x00", 4) + "bplist00");
    f.pair.client->close();
    ASSERT_TRUE(f.receiveOne());
    EXPECT_EQ(f.recorder->results[0], kYResultEOF);
    EXPECT_EQ(f.stream->socket().get(), f.pair.server.get());
    auto* info = YCastPtr<MStreamSocketInfo>(f.stream.get());
    ASSERT_NE(info, nullptr);
}

TEST(YIOPlistStream, ObjectThatCannotBeWrittenReportsFail)
{
    Fixture f;
    LogCapture capture;
    auto recorder = f.recorder;
    f.stream->send(f.loop.get(), YMakeSelectorMethod(recorder.get(), &Recorder::sent));
    EXPECT_EQ(recorder->sendResults, (std::vector<YResult>{kYResultFail}));
    EXPECT_TRUE(capture.contains("YIOPlistStream", 3, "epic"));
}

} // namespace
