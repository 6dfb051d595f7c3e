/*
 * Checks how WebSocket frames are decoded, by feeding chosen bytes through a queued source and
 * watching both sides: what a read returns and what is sent back. A test pushes whole or cut
 * frames, then either reads step by step or drains until the stream has no more to give. Results
 * are compared as plain numbers: 0 with payload, -102 for nothing yet, -150 for a waiting text
 * message, -103 for the end and -1 for a broken frame. In the stepwise tests the order of reads
 * and pushes matters, since a read goes on from the state the previous one left.
 */
#include "ZoduDideruz/WebSocket/YWebSocketInputStream.h"
#include "ZoduDideruz/WebSocket/WebSocketTestSupport.h"
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include <gtest/gtest.h>

namespace {

namespace ws = halvane::test::websocket;

// A WebSocket input stream over bytes the test queues, its answers captured (masked, as a
// client's).
struct WebSocketInputFixture {
    YSmartPtr<halvane::test::QueuedTestSource> source = YMake<halvane::test::QueuedTestSource>();
    YSmartPtr<YMutableData> replies = YMutableData::data();
    // Declared after source and replies because its initialiser uses both, and members are
    // initialised in declaration order.
    YSmartPtr<YWebSocketInputStream> stream = YMake<YWebSocketInputStream>(
        source, YMake<YWebSocketOutputStream>(YOutputStream::outputStreamWithData(replies), true));

    // One read: its result, and the bytes it gave.
    YResult read(uint64_t length, std::string* bytes = nullptr)
    {
        std::string buffer(length, '\0');
        // Starts at 0, so a read that fails without setting the count yields an empty string.
        uint64_t got = 0;
        YResult result = stream->read(buffer.data(), length, &got);
        if (bytes) *bytes = buffer.substr(0, got);
        return result;
    }
    // Reads until a result other than success; the payload gathered.
    std::string drain(YResult* last, uint64_t chunk = 4096)
    {
        std::string all;
        int idle = 0;
        // The bound keeps a stream that goes on returning success without end from hanging the
        // test.
        for (int i = 0; i < 100000; ++i) {
            std::string bytes;
            YResult result = read(chunk, &bytes);
            all += bytes;
            if (result < 0 && result != -102) {
                *last = result;
                return all;
            }
            // Twice nothing with nothing queued: the stream waits for bytes that will not come.
            idle = result == -102 && bytes.empty() && source->left().empty() ? idle + 1 : 0;
            if (idle == 2) {
                *last = result;
                return all;
            }
        }
        *last = 1;
        // 1 is none of the results the tests expect, so a drain that used up its rounds shows as a
        // failure.
        return all;
    }
    std::vector<ws::ParsedFrame> answers() { return ws::parseFrames(ws::stringOf(replies)); }
};

TEST(YWebSocketInputStream, AHeaderArrivingOneByteAtATime)
{
    WebSocketInputFixture f;
    const std::string frame = ws::serverFrame(2, std::string(300, 'h'));
    // Header of four bytes (code 126), then the payload.
    for (size_t i = 0; i < 4; ++i) {
        // Each round reads before it pushes, so the four reads find 0, 1, 2 and 3 header bytes; a
        // partial header has to survive from one call to the next.
        std::string got;
        EXPECT_EQ(f.read(1000, &got), -102) << i;
        EXPECT_EQ(got, "");
        f.source->push(frame.substr(i, 1));
    }
    // Takes the fourth and last header byte; the length is now known, but no payload has arrived.
    EXPECT_EQ(f.read(1000), -102);
    f.source->push(frame.substr(4));
    std::string got;
    EXPECT_EQ(f.read(1000, &got), 0);
    EXPECT_EQ(got, std::string(300, 'h'));
}

TEST(YWebSocketInputStream, ASmallBufferReadsAFrameInPiecesThenTheNext)
{
    WebSocketInputFixture f;
    f.source->push(ws::serverFrame(2, "0123456789") + ws::serverFrame(2, "abc"));
    // The third read has room for four bytes but gives only "89": a read stops at the end of a
    // frame instead of filling up from the next one.
    const char* expected[] = {"0123", "4567", "89", "abc"};
    for (const char* piece : expected) {
        std::string got;
        EXPECT_EQ(f.read(4, &got), 0);
        EXPECT_EQ(got, piece);
    }
    EXPECT_EQ(f.read(4), -102);
    // Payload alone is counted, 10 + 3; the two headers of two bytes each are not.
    EXPECT_EQ(f.stream->bytesRead(), 13u);
}

TEST(YWebSocketInputStream, WhatReachesTheByteStream)
{
    const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
    // 70000 is above 65535, the largest 16-bit length, so this payload needs the 64-bit form.
    const std::string big = ws::patternOf(70000, 5);
    struct Case {
        const char* name;
        std::string bytes;
        std::string payload;
        std::vector<std::pair<int, std::string>> answers; // opcode and payload of each reply
    };
    const Case cases[] = {
        {"masked by the server", ws::serverFrame(2, "Hello, masked", true, key), "Hello, masked", {}},
        {"16-bit and 64-bit lengths", ws::serverFrame(2, big.substr(0, 65535)) + ws::serverFrame(2, big),
         big.substr(0, 65535) + big, {}},
        {"an empty frame", ws::serverFrame(2, "") + ws::serverFrame(2, "z"), "z", {}},
        {"a fragmented message with a ping inside",
         ws::serverFrame(2, "ab", false) + ws::serverFrame(9, "are you there") + ws::serverFrame(0, "cd", false) +
             ws::serverFrame(0, "ef"),
         "abcdef", {{10, "are you there"}}},
        {"a masked ping", ws::serverFrame(9, "m", true, key) + ws::serverFrame(2, "q"), "q", {{10, "m"}}},
        {"a pong is dropped", ws::serverFrame(10, "p") + ws::serverFrame(2, "q"), "q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketInputFixture f;
        f.source->push(c.bytes);
        f.source->end();
        YResult last = 0;
        // EXPECT_TRUE on a comparison keeps a failure from printing payloads of up to 135535
        // bytes.
        EXPECT_TRUE(f.drain(&last, 1000) == c.payload);
        // Every case ends its source after whole frames, so the drain finishes with the end of the
        // stream and not with -102.
        EXPECT_EQ(last, -103);
        std::vector<ws::ParsedFrame> answers = f.answers();
        // Asserted, not just expected, because the loop below indexes both lists by this size.
        ASSERT_EQ(answers.size(), c.answers.size());
        for (size_t i = 0; i < answers.size(); ++i) {
            EXPECT_TRUE(answers[i].ok && answers[i].fin && answers[i].masked);
            EXPECT_EQ(answers[i].opcode, c.answers[i].first);
            EXPECT_EQ(answers[i].payload, c.answers[i].second);
        }
    }
}

TEST(YWebSocketInputStream, TextMessagesWaitForTakeFrame)
{
    WebSocketInputFixture f;
    f.source->push(ws::serverFrame(1, "hello") + ws::serverFrame(1, "wo", false) + ws::serverFrame(0, "rld") +
                   ws::serverFrame(2, "after"));
    // Five bytes read two at a time: nothing for the caller until the frame is whole.
    EXPECT_EQ(f.read(2), -102);
    // The requested length also limits how much of a text message one read collects: "hello" takes
    // reads of 2, 2 and 1 bytes.
    EXPECT_EQ(f.read(2), -102);
    EXPECT_EQ(f.read(2), -150);
    int32_t opcode = 0;
    YSmartPtr<YMutableData> text = YMutableData::data();
    EXPECT_EQ(f.stream->takeFrame(&opcode, text), 0);
    EXPECT_EQ(opcode, 1);
    EXPECT_EQ(ws::stringOf(text), "hello");
    // A fragmented text message is reported once, whole.
    EXPECT_EQ(f.read(100), -150);
    // The same buffer is passed again and holds "world", not "helloworld": takeFrame replaces its
    // contents.
    EXPECT_EQ(f.stream->takeFrame(&opcode, text), 0);
    EXPECT_EQ(ws::stringOf(text), "world");
    std::string got;
    EXPECT_EQ(f.read(100, &got), 0);
    EXPECT_EQ(got, "after");
    // With no message waiting, takeFrame still returns 0 and leaves the buffer empty, so only the
    // -150 tells that there is something to take.
    EXPECT_EQ(f.stream->takeFrame(&opcode, text), 0);
    EXPECT_EQ(ws::stringOf(text), "");
}

TEST(YWebSocketInputStream, AMaskedTextFrameArrivingInPieces)
{
    const uint8_t key[4] = {0x01, 0x80, 0x7f, 0xfe};
    // The header is 2 + 2 + 4 bytes and the payload 305, so the frame has 313 bytes and arrives as
    // eight pieces of 37 and one of 17. The first piece carries 29 payload bytes, so the second
    // must resume at key byte 29 % 4 = 1; restarting the key with each piece would garble the
    // text.
    const std::string frame = ws::serverFrame(1, std::string(300, 'm') + "asked", true, key);
    WebSocketInputFixture f;
    // Each piece is shorter than the read asks for, so the collected bytes are unmasked in pieces.
    for (size_t at = 0; at < frame.size(); at += 37) {
        f.source->push(frame.substr(at, 37));
        EXPECT_EQ(f.read(4096), at + 37 < frame.size() ? -102 : -150);
    }
    int32_t opcode = 0;
    YSmartPtr<YMutableData> text = YMutableData::data();
    f.stream->takeFrame(&opcode, text);
    EXPECT_EQ(ws::stringOf(text), std::string(300, 'm') + "asked");
}

TEST(YWebSocketInputStream, ACloseIsAnsweredOnceAndEndsTheStream)
{
    WebSocketInputFixture f;
    // The payload is the big-endian status code 1000 and a reason. The literal is split before
    // "bye" because the b would otherwise be read as part of the hex escape.
    f.source->push(ws::serverFrame(8, std::string("\x03\xe8" "bye", 5)) + ws::serverFrame(2, "never"));
    EXPECT_EQ(f.read(100), -103);
    // A second read repeats the final result, and the single answer counted below shows that it
    // sends no second close.
    EXPECT_EQ(f.read(100), -103);
    EXPECT_EQ(f.stream->waitForBytes(0.0), -103);
    std::vector<ws::ParsedFrame> answers = f.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].opcode, 8);
    // The answer carries the status code alone, without the reason.
    EXPECT_EQ(answers[0].payload, "\x03\xe8");
    // What came after the close is not read.
    EXPECT_EQ(f.source->left(), ws::serverFrame(2, "never"));
}

TEST(YWebSocketInputStream, FramesThatBreakTheProtocolFailForGood)
{
    // 0x89 is FIN with the ping opcode, 0x7e announces a 16-bit length, and 0x007e is 126, one
    // more than a control frame may hold. The explicit size of 4 is needed because the literal
    // contains a zero byte.
    const std::string controlLength126 = std::string("\x89\x7e\x00\x7e", 4) + std::string(126, 'p');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a ping of 126 bytes", controlLength126},
        {"a close of 126 bytes", std::string("\x88\x7e\x00\x7e", 4) + std::string(126, 'c')},
        {"a fragmented ping", ws::serverFrame(9, "x", false)},
        // Only the header is there: the length alone must fail, before any payload or memory.
        {"a text frame of 2^40 bytes", std::string("\x81\x7f\x00\x00\x01\x00\x00\x00\x00\x00", 10)},
        {"a 64-bit length with its top bit set", std::string("\x82\x7f\x80\x00\x00\x00\x00\x00\x00\x01", 10)},
        {"a continuation without a message", ws::serverFrame(0, "lost")},
        {"a new message inside a fragmented one", ws::serverFrame(2, "a", false) + ws::serverFrame(1, "b")},
        {"a text message over 1 MiB in fragments",
         ws::serverFrame(1, std::string(1 << 20, 't'), false) + ws::serverFrame(0, "!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketInputFixture f;
        f.source->push(c.bytes);
        YResult last = 0;
        // The returned payload is ignored, since the "a" of the fragmented binary message is
        // delivered before the frame that breaks the rules. In the last case the first fragment
        // fills the 1 MiB limit exactly and the one byte after it fails.
        f.drain(&last, 65536);
        EXPECT_EQ(last, -1);
        f.source->push(ws::serverFrame(2, "more"));
        // A valid frame pushed after the failure changes nothing, because the stream cannot find a
        // frame boundary again.
        EXPECT_EQ(f.read(100), -1);
        EXPECT_EQ(f.answers().size(), 0u);
    }
}

TEST(YWebSocketInputStream, APeerThatEndsInsideAFrame)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string payload;
    };
    const std::string frame = ws::serverFrame(2, "0123456789");
    // The cuts fall after a two-byte header plus a few bytes: five bytes of the binary frame leave
    // "012", and four bytes of the ping leave "pi".
    const Case cases[] = {
        {"inside the header", frame.substr(0, 1), ""},
        {"inside an extended length", ws::serverFrame(2, std::string(200, 'x')).substr(0, 3), ""},
        {"inside the payload", frame.substr(0, 5), "012"},
        {"inside a ping", ws::serverFrame(9, "ping").substr(0, 4), ""},
        {"inside a text frame", ws::serverFrame(1, "text").substr(0, 4), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketInputFixture f;
        f.source->push(c.bytes);
        f.source->end();
        YResult last = 0;
        EXPECT_EQ(f.drain(&last), c.payload);
        // An end inside a frame is reported as the end of the stream (-103), not as a broken frame
        // (-1). Binary payload already received is still delivered, while a partial text is never
        // announced with -150.
        EXPECT_EQ(last, -103);
        // The half-received ping gets no pong, since an answer needs its whole payload.
        EXPECT_EQ(f.answers().size(), 0u);
    }
}

TEST(YWebSocketInputStream, AFailureOfTheSourceKeepsTheFrameState)
{
    WebSocketInputFixture f;
    const std::string frame = ws::serverFrame(2, "kept state");
    // Two header bytes and "kept"; the other six payload bytes follow without a new header, so
    // they can only be placed if the remaining length was kept.
    f.source->push(frame.substr(0, 6));
    std::string got;
    EXPECT_EQ(f.read(100, &got), 0);
    EXPECT_EQ(got, "kept");
    // Nothing there (-102), then the rest of the same frame.
    EXPECT_EQ(f.read(100), -102);
    f.source->push(frame.substr(6));
    EXPECT_EQ(f.read(100, &got), 0);
    EXPECT_EQ(got, " state");
}

} // namespace
