/*
 * Checks the exact bytes the output stream produces, by letting it write into memory and parsing
 * the result. The capture helper joins the stream to its buffer and empties the buffer after each
 * look, so one stream can serve several writes in turn. The tests cover the length codes, masking
 * on and off, control frames and the refusal to write after a cancel.
 */
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"
#include "ZoduDideruz/WebSocket/WebSocketTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace ws = halvane::test::websocket;

// The buffer is declared before the stream, whose initialiser wraps it.
struct WebSocketOutputCapture {
    YSmartPtr<YMutableData> bytes = YMutableData::data();
    YSmartPtr<YWebSocketOutputStream> stream;
    explicit WebSocketOutputCapture(bool masking)
        : stream(YMake<YWebSocketOutputStream>(YOutputStream::outputStreamWithData(bytes), masking))
    {
    }
    std::string take()
    {
        std::string written = ws::stringOf(bytes);
        // Emptied so that the next call returns only what was written after this one.
        bytes->setLength(0);
        return written;
    }
};

TEST(YWebSocketOutputStream, EachWriteIsOneMaskedBinaryFrameWithTheShortestLengthCode)
{
    struct Case {
        size_t length;
        int code;
        size_t headerLength;
    };
    // Lengths on both sides of each limit. A masked header is 2 + 4 key bytes up to 125, two more
    // up to 65535 (8), and eight more from 65536 (14).
    const Case cases[] = {{0, 0, 6}, {1, 1, 6}, {125, 125, 6}, {126, 126, 8}, {65535, 126, 8}, {65536, 127, 14}};
    WebSocketOutputCapture capture(true);
    std::set<std::string> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string payload = ws::patternOf(c.length, 3);
        ASSERT_EQ(capture.stream->write(payload.data(), payload.size()), 0);
        const std::string written = capture.take();
        ASSERT_EQ(written.size(), c.headerLength + c.length);
        // 0x82 is the FIN bit 0x80 with the binary opcode 2.
        EXPECT_EQ(static_cast<uint8_t>(written[0]), 0x82);
        EXPECT_EQ(static_cast<uint8_t>(written[1]), 0x80 | c.code);
        size_t at = 0;
        ws::ParsedFrame frame = ws::parseFrame(written, &at);
        ASSERT_TRUE(frame.ok);
        // The first frame ends where the output ends, so even 65536 bytes went out as one frame.
        EXPECT_EQ(at, written.size());
        EXPECT_TRUE(frame.payload == payload);
        // The extended length is big-endian and exact.
        if (c.code == 126) EXPECT_EQ((static_cast<uint8_t>(written[2]) << 8) | static_cast<uint8_t>(written[3]), int(c.length));
        // 65536 is 0x10000, so only the sixth of the eight length bytes is 1.
        if (c.code == 127) EXPECT_EQ(written.substr(2, 8), std::string("\0\0\0\0\0\1\0\0", 8));
        // A repeated key would not enlarge the set, so the size checked below reveals any reuse.
        keys.insert(frame.key);
    }
    // A fresh key for every frame.
    EXPECT_EQ(keys.size(), std::size(cases));
    // The sum is 131323 payload bytes; the 48 header bytes of the six frames are left out.
    EXPECT_EQ(capture.stream->bytesWritten(), 0u + 1 + 125 + 126 + 65535 + 65536);
}

TEST(YWebSocketOutputStream, WithoutMaskingThePayloadGoesInTheClear)
{
    WebSocketOutputCapture capture(false);
    ASSERT_EQ(capture.stream->write("abc", 3), 0);
    // The second byte is the bare length 3 without the mask bit, and no key follows it. The
    // literal is split so that "abc" is not read as more hex digits.
    EXPECT_EQ(capture.take(), std::string("\x82\x03" "abc"));
}

TEST(YWebSocketOutputStream, ControlFrames)
{
    WebSocketOutputCapture capture(true);
    ASSERT_EQ(capture.stream->writeControlFrame(10, "echo", 4), 0);
    ASSERT_EQ(capture.stream->writeControlFrame(8, "\x03\xe8", 2), 0);
    std::vector<ws::ParsedFrame> frames = ws::parseFrames(capture.take());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].fin && frames[0].masked);
    EXPECT_EQ(frames[0].opcode, 10);
    EXPECT_EQ(frames[0].payload, "echo");
    EXPECT_EQ(frames[1].opcode, 8);
    EXPECT_EQ(frames[1].payload, "\x03\xe8");
    // A control payload over 125 bytes, or a data opcode, is not a control frame.
    const std::string tooLong(126, 'x');
    EXPECT_EQ(capture.stream->writeControlFrame(9, tooLong.data(), tooLong.size()), -5);
    EXPECT_EQ(capture.stream->writeControlFrame(2, "x", 1), -5);
    // The refused calls left nothing behind, not even a header.
    EXPECT_EQ(capture.take(), "");
}

TEST(YWebSocketOutputStream, CancelledStreamWritesNothing)
{
    WebSocketOutputCapture capture(true);
    capture.stream->cancel();
    EXPECT_EQ(capture.stream->write("late", 4), -3);
    EXPECT_EQ(capture.take(), "");
    // The cancelled state is checked before asynchronous support, so the result is -3 whatever the
    // output offers, and the null run loop and completion go unused.
    EXPECT_EQ(capture.stream->writeAsync(nullptr, "x", 1, nullptr), -3);
}

} // namespace
