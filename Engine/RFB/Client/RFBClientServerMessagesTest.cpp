// Server messages over bytes in memory: the rectangle loop and its reports, the pseudo-encodings,
// CopyRect, the cut text forms, the requests the reader writes, and the server's bad values.

#include "Engine/RFB/Client/RFBClientTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace halvane::test;

namespace {

// Raw pixels of one value, 4 bytes each, little-endian.
std::vector<uint8_t> rawPixels(int64_t count, uint32_t value)
{
    // The low byte goes out first, so 0x00123456 is sent as 56 34 12 00.
    Wire w;
    for (int64_t i = 0; i < count; ++i)
        w.u8(value).u8(value >> 8).u8(value >> 16).u8(value >> 24);
    return w.bytes;
}

// A client whose stream starts at the first server message. No ServerInit is read here, so the
// constructor sizes the framebuffer itself. The bounds used in the tests below rest on the default
// of 10 by 8.
struct Messages : ClientFixture {
    explicit Messages(const Wire& wire, int64_t width = 10, int64_t height = 8) : ClientFixture(wire.bytes)
    {
        sizeFramebuffer(width, height);
    }
};

} // namespace

TEST(RFBClientMessages, UpdateReportsAndTheFirstCompleteFrame)
{
    {
        // An update of no rectangles gives no report at all, and one process call handles one
        // message: the Bell byte behind it stays unread.
        Messages m(Wire().update(0).u8(2));
        EXPECT_EQ(m.process(), 0);
        EXPECT_TRUE(m.delegate->updates.empty());
        EXPECT_EQ(m.remaining(), 1u);
    }
    {
        // Two rectangles covering (0, 0) to (W - 2, H - 2): a progress report each, then one
        // complete report; the next update reports once, complete.
        Wire w;
        w.update(2).rect(0, 0, 8, 3, 0).raw(rawPixels(24, 0x11)).rect(0, 3, 8, 3, 0).raw(rawPixels(24, 0x22));
        w.update(2).rect(0, 0, 1, 1, 0).raw(rawPixels(1, 0x33)).rect(5, 5, 1, 1, 0).raw(rawPixels(1, 0x44));
        Messages m(w);
        ASSERT_EQ(m.process(), 0);
        ASSERT_EQ(m.delegate->updates.size(), 3u);
        EXPECT_FALSE(m.delegate->updates[0].complete);
        EXPECT_FALSE(m.delegate->updates[1].complete);
        EXPECT_TRUE(m.delegate->updates[2].complete);
        // The complete report carries the union of the update's rectangles: rows 0 to 2 and 3 to 5
        // make a height of 6.
        EXPECT_EQ(m.delegate->updates[2].rect.height, 6);
        EXPECT_TRUE(m.client->isComplete());
        EXPECT_TRUE(m.framebuffer->isComplete());
        ASSERT_EQ(m.process(), 0);
        ASSERT_EQ(m.delegate->updates.size(), 4u);
        EXPECT_TRUE(m.delegate->updates[3].complete);
        // The second update overwrote only single pixels, so (0, 4), drawn by the first update's
        // second rectangle (rows 3 to 5), still holds 0x22.
        EXPECT_EQ(m.pixel(0, 0), 0x33u);
        EXPECT_EQ(m.pixel(0, 4), 0x22u);
    }
    {
        // Starting at x = 1 never completes, whatever the size.
        Messages m(Wire().update(1).rect(1, 0, 9, 8, 0).raw(rawPixels(72, 0x55)));
        // The rectangle reaches the right and bottom edges (1 + 9 = 10, and 8), yet its progress
        // report is the only one and no complete report follows it.
        ASSERT_EQ(m.process(), 0);
        ASSERT_EQ(m.delegate->updates.size(), 1u);
        EXPECT_FALSE(m.delegate->updates[0].complete);
        EXPECT_FALSE(m.client->isComplete());
    }
}

TEST(RFBClientMessages, LastRectEndsTheLoopAtOnce)
{
    std::vector<uint8_t> pixels = rawPixels(4, 0x66);
    // The header announces two rectangles, but encoding -224 stands first and ends the update
    // whatever the count says.
    Messages m(Wire().update(2).rect(0, 0, 0, 0, -224).rect(0, 0, 2, 2, 0).raw(pixels));
    ASSERT_EQ(m.process(), 0);
    EXPECT_TRUE(m.delegate->updates.empty());
    // The second rectangle is left whole: 12 header bytes (four 16-bit fields and a 32-bit
    // encoding) and 4 pixels of 4 bytes, 28 in all.
    EXPECT_EQ(m.remaining(), 12u + pixels.size());
}

TEST(RFBClientMessages, PseudoEncodingsAndSmallMessages)
{
    Wire w;
    // The first -223 rectangle repeats the current 10 by 8 and is not reported, so the first
    // resize the delegate sees is 12 by 9. Encodings -232 and 1100 both arrive as pointer moves,
    // with the position taken from the rectangle's x and y.
    w.update(4).rect(0, 0, 10, 8, -223).rect(0, 0, 12, 9, -223).rect(3, 4, 0, 0, -232).rect(7, 1, 0, 0, 1100);
    w.u8(2);                       // Bell
    w.u8(4).u8(0).u16(20).u16(16); // UltraVNC resize
    Messages m(w);
    // Three messages: the update with its four rectangles, the Bell and the resize.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.process(), 0) << i;
    ASSERT_EQ(m.delegate->resizes.size(), 2u);
    EXPECT_EQ(m.delegate->resizes[0].width, 12);
    EXPECT_EQ(m.delegate->resizes[0].height, 9);
    EXPECT_EQ(m.delegate->resizes[1].width, 20);
    ASSERT_EQ(m.delegate->moves.size(), 2u);
    EXPECT_EQ(m.delegate->moves[0].x, 3);
    EXPECT_EQ(m.delegate->moves[1].y, 1);
    EXPECT_EQ(m.delegate->bells, 1);
    // None of the four rectangles carried pixels, so the update ends without any report.
    EXPECT_TRUE(m.delegate->updates.empty());
}

TEST(RFBClientMessages, UnsupportedMessagesAndEncodingsFail)
{
    struct Case {
        const char* what;
        Wire wire;
        YResult result;
    };
    // On the 10 by 8 framebuffer, x = 8 with width 3 ends at 11; a CopyRect at y = 7 with height 2
    // ends at 9; and a source 4 wide at x = 7 ends at 11. The truncated header has 4 of its 12
    // bytes, so it fails as the stream's end and not as a bad value.
    const Case cases[] = {
        {"encoding 9", Wire().update(1).rect(0, 0, 1, 1, 9), kYResultFail},
        {"SetColourMapEntries", Wire().u8(1).u8(0).u16(0).u16(1), kYResultFail},
        {"type 15", Wire().u8(15), kYResultFail},
        {"type 99", Wire().u8(99), kYResultFail},
        {"truncated header", Wire().update(1).u16(0).u16(0), kYResultEOF},
        {"pixels past the framebuffer", Wire().update(1).rect(8, 0, 3, 1, 0).raw(rawPixels(3, 1)),
         kYResultFBInvalidMessageFormat},
        {"CopyRect past the framebuffer", Wire().update(1).rect(0, 7, 2, 2, 1).u16(0).u16(0),
         kYResultFBInvalidMessageFormat},
        {"CopyRect source outside", Wire().update(1).rect(0, 0, 4, 4, 1).u16(7).u16(0),
         kYResultFBInvalidMessageFormat},
        {"CopyRect source far outside", Wire().update(1).rect(0, 0, 1, 1, 1).u16(60000).u16(60000),
         kYResultFBInvalidMessageFormat},
    };
    // Each case gets a client of its own, because a failed message leaves the stream wherever the
    // failure was found.
    for (const Case& c : cases) {
        Messages m(c.wire);
        EXPECT_EQ(m.process(), c.result) << c.what;
        EXPECT_TRUE(m.delegate->updates.empty()) << c.what;
    }
    // A refused pixel rectangle is refused before its decoder reads.
    Messages m(Wire().update(1).rect(0, 0, 11, 1, 0).raw(rawPixels(11, 1)));
    EXPECT_EQ(m.process(), kYResultFBInvalidMessageFormat);
    // 11 pixels of 4 bytes: the rectangle's header was read and nothing after it.
    EXPECT_EQ(m.remaining(), 44u);
}

TEST(RFBClientMessages, RectanglesBeforeAFailureStay)
{
    // The second rectangle's encoding 9 fails the message, but the first is already drawn and
    // stays in the dirty rectangle; nothing is rolled back.
    Messages m(Wire().update(2).rect(0, 0, 2, 1, 0).raw(rawPixels(2, 0x77)).rect(0, 0, 1, 1, 9));
    EXPECT_EQ(m.process(), kYResultFail);
    EXPECT_EQ(m.pixel(1, 0), 0x77u);
    EXPECT_EQ(m.framebuffer->dirtyRect().width, 2);
}

TEST(RFBClientMessages, CopyRectCopiesOverlappingBlocks)
{
    // Each pixel its own value; then the block at (1, 1) of 6 by 5 moved down and right by one and
    // by two, and up and left, compared with a copy made from the picture beforehand.
    const int64_t w = 10, h = 8;
    // Pixel i has the value 0x10000 + i, so no two are equal and a pixel copied from the wrong
    // place cannot match by chance.
    Wire pixels;
    for (int64_t i = 0; i < w * h; ++i)
        pixels.u8(uint8_t(i)).u8(uint8_t(i >> 8)).u8(1).u8(0);
    struct Move {
        // The upper left corners of the source and the destination; the size is 6 by 5 in each
        // move.
        int64_t sx, sy, dx, dy;
    };
    // Source and destination overlap, so the order of copying matters. Moving down, a copy from
    // the top row on would read rows it had just overwritten; moving up, a copy from the bottom
    // row on would do the same. The second move stays in its rows and needs the same care within a
    // row. The last goes straight down and ends at the bottom edge, 3 + 5 = 8.
    const Move moves[] = {{1, 1, 2, 2}, {1, 1, 3, 1}, {3, 2, 1, 1}, {2, 2, 2, 3}};
    for (const Move& move : moves) {
        Messages m(Wire()
                       .update(1)
                       .rect(0, 0, w, h, 0)
                       .raw(pixels.bytes)
                       .update(1)
                       .rect(move.dx, move.dy, 6, 5, 1)
                       .u16(move.sx)
                       .u16(move.sy));
        ASSERT_EQ(m.process(), 0);
        // The picture is taken between the two messages, since CopyRect changes the same
        // framebuffer it reads from.
        std::vector<uint32_t> before;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                before.push_back(m.pixel(x, y));
        ASSERT_EQ(m.process(), 0);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                bool inside = x >= move.dx && x < move.dx + 6 && y >= move.dy && y < move.dy + 5;
                // A pixel inside the destination maps back to its source: in the first move (2, 2)
                // takes before[(2 - 2 + 1) * 10 + (2 - 2 + 1)], which is before[11], the pixel at
                // (1, 1). A pixel outside must be unchanged.
                uint32_t expected = inside ? before[(y - move.dy + move.sy) * w + (x - move.dx + move.sx)]
                                           : before[y * w + x];
                ASSERT_EQ(m.pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(RFBClientMessages, CutTextEncodings)
{
    struct Case {
        const char* serverType;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // The first row is valid UTF-8 and comes out as it went in. In the second, 0xE9 at the end is
    // not valid UTF-8 and becomes the two bytes C3 A9. In the "realvnc" row 0xCF becomes U+041F,
    // which is D0 9F.
    const Case cases[] = {
        {"", {'h', 0xC3, 0xA9, 'j'}, "h\xC3\xA9j"},
        // Latin-1 from a standard server: every byte is a character.
        {"", {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},
        {"", {0xFF, 0x80}, "\xC3\xBF\xC2\x80"},
        // Windows-1251 from a "realvnc" server.
        {"realvnc", {0xCF, 0xF0, 0xE8}, "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        // Type 3, three padding bytes, a 32-bit length and the text. The Bell behind it shows that
        // exactly the announced bytes were read.
        Messages m(Wire().u8(3).fill(3, 0).u32(uint32_t(c.bytes.size())).raw(c.bytes).u8(2));
        // Only a row that names a server type writes the setting; the others run with what the
        // fixture's settings hold.
        if (*c.serverType) m.settings->setString("serverType", c.serverType);
        ASSERT_EQ(m.process(), 0);
        // An empty text is reported as well: the last row also expects one entry.
        ASSERT_EQ(m.delegate->cutTexts.size(), 1u);
        EXPECT_EQ(m.delegate->cutTexts[0], c.text);
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.delegate->bells, 1);
    }
}

TEST(RFBClientMessages, UltraVNCClipboardPayloads)
{
    // A negative length marks the UltraVNC form: its magnitude is the number of bytes that follow,
    // of which the first four are flags. A length of -10 thus means the flags and 6 bytes of
    // payload.
    auto cutText = [](int32_t length) { return Wire().u8(3).fill(3, 0).u32(static_cast<uint32_t>(length)); };
    {
        // Just the flags, with no payload: the delegate is still told, with a length of 0.
        Messages m(cutText(-4).u32(0x10).u8(2));
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.delegate->ultraLengths, (std::vector<int64_t>{0}));
        EXPECT_EQ(m.delegate->ultraFlags, (std::vector<uint32_t>{0x10}));
    }
    {
        // Not handed on, or not taken: the payload is skipped and the next message found.
        Messages ignored(cutText(-10).u32(0xFFFFFFFF).fill(6, 9).u8(2));
        Messages declined(cutText(-10).u32(0x20).fill(6, 9).u8(2));
        // Three bytes cannot hold the flags, so they are dropped and the delegate hears nothing.
        Messages tiny(cutText(-3).fill(3, 9).u8(2));
        Messages taken(cutText(-10).u32(0x20).fill(6, 9).u8(2));
        taken.delegate->takeUltraPayload = true;
        // Pointers, so that the four clients themselves are driven. The first call consumes the
        // clipboard message and the second must find the Bell, whichever way the payload went.
        for (Messages* m : {&ignored, &declined, &tiny, &taken}) {
            ASSERT_EQ(m->process(), 0);
            ASSERT_EQ(m->process(), 0);
            EXPECT_EQ(m->delegate->bells, 1);
        }
        EXPECT_TRUE(ignored.delegate->ultraFlags.empty());
        EXPECT_TRUE(tiny.delegate->ultraFlags.empty());
        // 10 bytes less the 4 of the flags.
        EXPECT_EQ(taken.delegate->ultraLengths, (std::vector<int64_t>{6}));
    }
    {
        // Extreme lengths read only what the stream has, into bounded buffers.
        for (int32_t length : {0x7FFFFFFF, int32_t(0x80000000)}) {
            // The first length is a plain text of almost 2 GiB. The second is the lowest 32-bit
            // value, whose magnitude 2147483648 does not fit an int32_t, so it has to be negated
            // in a wider type.
            Messages m(cutText(length).u32(1).fill(100, 0));
            EXPECT_EQ(m.process(), kYResultEOF) << length;
            EXPECT_TRUE(m.delegate->cutTexts.empty());
            EXPECT_LE(m.client->source()->bufferCapacity(), 4096u);
        }
    }
}

TEST(RFBClientMessages, CursorShapesReachTheDelegate)
{
    {
        // 1 by 2 at 32 bits: mask 0x80 opaque, 0x7F transparent; hot spot from x and y.
        Wire w;
        // Two pixels of 4 bytes come first, then one mask byte per row, whose highest bit is the
        // leftmost pixel. In 0x7F that bit is clear, and the seven set bits lie beyond the width
        // of 1 and must not count.
        w.update(1).rect(0, 1, 1, 2, -239).raw(rawPixels(2, 0x00123456)).u8(0x80).u8(0x7F);
        Messages m(w);
        ASSERT_EQ(m.process(), 0);
        ASSERT_EQ(m.delegate->cursorShapes, 1);
        EXPECT_TRUE(m.delegate->cursorScaled);
        EXPECT_EQ(m.delegate->cursorHotspot.y, 1);
        const uint8_t* row0 = m.delegate->cursor->pixelsOfRow(0);
        const uint8_t* row1 = m.delegate->cursor->pixelsOfRow(1);
        EXPECT_EQ(row0[3], 0xFF);
        // A transparent pixel loses its colour as well as its alpha: the sent value 0x00123456
        // must not survive in any of the four bytes.
        EXPECT_EQ(row1[0] | row1[1] | row1[2] | row1[3], 0);
        EXPECT_TRUE(m.delegate->updates.empty());
    }
    {
        // 0 by 0 reads nothing and shows no new cursor.
        Messages m(Wire().update(1).rect(0, 0, 0, 0, -239).u8(2));
        // An empty shape has neither pixels nor mask, so the Bell is the next byte in the stream.
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.delegate->cursorShapes, 0);
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.delegate->bells, 1);
    }
    {
        // Apple built-in cursor 1: its hot spot from the table, unscaled.
        Messages m(Wire().update(1).rect(0, 0, 0, 0, 1104).u32(1));
        ASSERT_EQ(m.process(), 0);
        ASSERT_EQ(m.delegate->cursorShapes, 1);
        EXPECT_FALSE(m.delegate->cursorScaled);
        EXPECT_EQ(m.delegate->cursorHotspot.x, 4);
        EXPECT_EQ(m.delegate->cursorHotspot.y, 5);
    }
    {
        // 65535 * 65535 pixels of 4 bytes are about 17 GB, more than 32 bits can count, while the
        // stream holds 64 bytes. The message must fail without handing on a shape; the exact code
        // is left open.
        Messages m(Wire().update(1).rect(0, 0, 65535, 65535, -239).fill(64, 0));
        EXPECT_LT(m.process(), 0);
        EXPECT_EQ(m.delegate->cursorShapes, 0);
    }
}

TEST(RFBClientMessages, AppleCursorsFromSyntheticRectangles)
{
    // 2 by 1: two pixels, then their two alpha bytes, compressed.
    std::vector<uint8_t> plain = {1, 2, 3, 0, 4, 5, 6, 0, 0xFF, 0x80};
    std::vector<uint8_t> packed(compressBound(plain.size()));
    // In and out: the room in the buffer before the call, the bytes really used after it. The
    // buffer is then trimmed to that, since its size is sent as the length.
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedLength, plain.data(), plain.size()), Z_OK);
    packed.resize(packedLength);

    // Three updates with the same encoding. Id 7 is followed by nothing more; id 1001 with a size
    // is followed by a compressed length and the zlib data; id 1001 with an all-zero rectangle has
    // neither.
    Wire w;
    w.update(1).rect(0, 0, 0, 0, 1104).u32(7);
    w.update(1).rect(1, 0, 2, 1, 1104).u32(1001).u32(uint32_t(packed.size())).raw(packed);
    w.update(1).rect(0, 0, 0, 0, 1104).u32(1001).u8(2);
    Messages m(w);
    ASSERT_EQ(m.process(), 0);
    // An unknown built-in id is the arrow.
    ASSERT_EQ(m.delegate->cursorShapes, 1);
    EXPECT_EQ(m.delegate->cursor->size().width, 24);
    EXPECT_EQ(m.delegate->cursorHotspot.x, 4);
    EXPECT_EQ(m.delegate->cursorHotspot.y, 4);
    ASSERT_EQ(m.process(), 0);
    ASSERT_EQ(m.delegate->cursorShapes, 2);
    EXPECT_EQ(m.delegate->cursor->size().width, 2);
    EXPECT_EQ(m.delegate->cursorHotspot.x, 1);
    // The cached cursor again from an all-zero rectangle, nothing more read: the Bell follows.
    ASSERT_EQ(m.process(), 0);
    ASSERT_EQ(m.delegate->cursorShapes, 3);
    EXPECT_EQ(m.delegate->cursor->size().width, 2);
    // The hot spot is cached with the picture: it is still 1, although this rectangle's x is 0.
    EXPECT_EQ(m.delegate->cursorHotspot.x, 1);
    ASSERT_EQ(m.process(), 0);
    EXPECT_EQ(m.delegate->bells, 1);

    // At 4 colour bytes and 1 alpha byte a pixel this would unpack to about 21 GB, from 8 bytes of
    // input.
    Messages huge(Wire().update(1).rect(0, 0, 65535, 65535, 1104).u32(1001).u32(8).fill(8, 0));
    EXPECT_LT(huge.process(), 0);
    EXPECT_EQ(huge.delegate->cursorShapes, 0);
}

TEST(RFBClientMessages, PixelFormatRequests)
{
    struct Case {
        int32_t bits;
        YBitmapPixelFormat format16, format32;
        // The pixel format without its three padding bytes: bits per pixel, depth, big-endian
        // flag, true-colour flag, the red, green and blue maxima as 16-bit numbers, then the three
        // shifts.
        std::vector<uint8_t> record;
        // The code depends on the channel order as well as the bits: 32 bits give 2 with BGRA32
        // and 0 with RGBA32.
        int32_t code;
    };
    const Case cases[] = {
        {8, kYBitmapFormatRGB565, kYBitmapFormatBGRA32, {8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6}, 5},
        {16, kYBitmapFormatRGB555, kYBitmapFormatBGRA32, {16, 16, 0, 1, 0, 31, 0, 31, 0, 31, 10, 5, 0}, 1},
        {16, kYBitmapFormatRGB565, kYBitmapFormatBGRA32, {16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0}, 3},
        {32, kYBitmapFormatRGB565, kYBitmapFormatBGRA32, {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0}, 2},
        {32, kYBitmapFormatRGB565, kYBitmapFormatRGBA32, {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 0, 8, 16}, 0},
    };
    for (const Case& c : cases) {
        ClientFixture f({});
        // The bitmap formats are constructor arguments, so the fixture's client is replaced. The
        // new one is attached to the fixture's own streams, which lets written() see what it
        // sends.
        f.client =
            YMake<RFBClient>(c.format16, c.format32, f.layer.get(), f.renderer.get(), f.settings.get());
        f.client->attachStreams(f.inner.get(), YMake<YDataOutputStream>(f.output.get()).get());
        ASSERT_EQ(f.client->sendSetPixelFormat(c.bits), 0);
        // Message type 0 and three padding bytes, the 13 bytes of the record, then three zeros of
        // padding: 4 + 13 + 3 = 20.
        std::vector<uint8_t> expected = {0, 0, 0, 0};
        expected.insert(expected.end(), c.record.begin(), c.record.end());
        expected.resize(20, 0);
        EXPECT_EQ(f.written(), expected) << c.bits;
        EXPECT_EQ(f.client->currentFormatCode(), c.code);
        EXPECT_EQ(f.client->pixelFormat().bitsPerPixel, c.bits);
    }
    ClientFixture f({});
    // An unsupported depth is refused before the first byte goes out, so the server never sees
    // half a message.
    EXPECT_EQ(f.client->sendSetPixelFormat(24), kYResultFail);
    EXPECT_TRUE(f.written().empty());
}

TEST(RFBClientMessages, EncodingsAndUpdateRequests)
{
    // Skips the 4 bytes of type, padding and count, then reads big-endian 32-bit numbers. The cast
    // to a signed type brings back negative encodings such as -223.
    auto encodingsOf = [](const std::vector<uint8_t>& bytes) {
        std::vector<int32_t> list;
        for (size_t i = 4; i + 4 <= bytes.size(); i += 4)
            list.push_back(int32_t((uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) |
                                   (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3]));
        return list;
    };
    ClientFixture apple({});
    const std::vector<int32_t> asked = {5, 1102, 0};
    // With true, 1101 and -223 are added behind the caller's encodings, whose order is kept. With
    // false and a list that already has -223, the list goes out as it is, without a second -223.
    ASSERT_EQ(apple.client->sendSetEncodingsMessage(asked, true), 0);
    EXPECT_EQ(encodingsOf(apple.written()), (std::vector<int32_t>{5, 1102, 0, 1101, -223}));
    ClientFixture plain({});
    const std::vector<int32_t> withSize = {-223, 5};
    ASSERT_EQ(plain.client->sendSetEncodingsMessage(withSize, false), 0);
    EXPECT_EQ(encodingsOf(plain.written()), (std::vector<int32_t>{-223, 5}));

    ClientFixture request({});
    request.sizeFramebuffer(300, 200);
    // An empty rectangle asks for the whole framebuffer, here 300 by 200, and false is sent as an
    // incremental byte of 0.
    ASSERT_EQ(request.client->sendFramebufferUpdateRequest(false, YIntRect{}), 0);
    EXPECT_EQ(request.written(), Wire().u8(3).u8(0).u16(0).u16(0).u16(300).u16(200).bytes);
}

TEST(RFBClientMessages, FramebufferFormatAndIncrementalState)
{
    ClientFixture f({});
    f.sizeFramebuffer(4, 4);
    f.client->setFramebufferBpp(16);
    EXPECT_EQ(f.framebuffer->pixelFormat(), kYBitmapFormatRGB565);
    // 8-bit pixels are kept in the 32-bit bitmap format; only 16 bits select the 16-bit one.
    f.client->setFramebufferBpp(8);
    EXPECT_EQ(f.framebuffer->pixelFormat(), kYBitmapFormatBGRA32);
    // Both states are set by hand first, so that the reset has something to clear.
    f.framebuffer->setComplete(true);
    f.framebuffer->addDirtyRect(YMakeIntRect(0, 0, 2, 2));
    f.client->resetIncrementalState(false);
    EXPECT_FALSE(f.framebuffer->isComplete());
    EXPECT_FALSE(f.framebuffer->hasDirtyRect());
    EXPECT_FALSE(f.client->isComplete());
}
