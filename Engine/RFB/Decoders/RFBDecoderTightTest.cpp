/*
 * Feeds made-up byte streams to the Tight decoder and checks the pixels, result codes and unread
 * bytes that come out. The streams come from Python scripts, from cjpeg or from literal bytes, and
 * a DecoderFixture for encoding 7 holds them together with a small bitmap. Rectangles must be
 * decoded in the order in which the stream was written, because the zlib streams keep their state
 * from one rectangle to the next within a fixture. A count of zero remaining bytes shows that the
 * decoder stopped exactly at the end of its data.
 */
#include "Engine/RFB/Decoders/RFBDecoderTight.h"

#include "Engine/RFB/Decoders/CompressedDecoderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using halvane::test::Bytes;
using halvane::test::DecoderFixture;
using halvane::test::pythonStream;

// tz(name, data): compact length and the data deflated on the named stream; tp(v): a 3-byte
// TPIXEL (red, green, blue).
const std::string kTight = R"(
def tz(name, data):
    d = z(name, data)
    compact(len(d)); raw(d)
def tp(v): return struct.pack("<I", v)[:3]
)";

// The depth decides how long a TPIXEL is: 3 bytes with 24, 4 bytes with 32. The other fields keep
// the defaults of RFBPixelFormat.
RFBPixelFormat format32(uint8_t depth = 24)
{
    RFBPixelFormat format;
    format.depth = depth;
    return format;
}

// Two-byte pixels with 5, 6 and 5 bits of red, green and blue. The maxima equal the tuple M of the
// Python gradient encoder below, so both sides clamp and wrap alike.
RFBPixelFormat format16()
{
    RFBPixelFormat format;
    format.bitsPerPixel = 16;
    format.depth = 16;
    format.redMax = 31;
    format.greenMax = 63;
    format.blueMax = 31;
    return format;
}

// The low four bits of a control byte reset the zlib streams. The data named "second" is a deflate
// stream of its own with its own header, so it inflates on stream 0 only after that reset. Both
// compressed rectangles hold 4 pixels of 3 bytes, just the 12 bytes from which rows are
// compressed. The fill (0x80) carries a single TPIXEL for all its 16 pixels.
TEST(RFBDecoderTight, ResetOfAllStreamsThenStreamZero)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Copy rows on stream 0; then cc 0x0F resets every stream and stream 0 starts anew.
    Bytes stream = pythonStream(kTight + R"(
u8(0x00); tz("first", b"".join(tp(0x010203 * i) for i in range(4)))
u8(0x0F); tz("second", b"".join(tp(0x30 + i) for i in range(4)))
u8(0x80); raw(tp(0x0000FF))
)");
    DecoderFixture f(7, kYBitmapFormatRGBA32, 8, 8, stream);
    ASSERT_EQ(f.decoder->decode(format32(), {0, 0, 2, 2}), kYResultOK);
    // The last of four pixels in row order: 0x010203 * 3 = 0x030609, with alpha set to 0xFF.
    EXPECT_EQ(f.pixel(1, 1), 0xFF030609u);
    ASSERT_EQ(f.decoder->decode(format32(), {4, 4, 4, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(7, 4), 0xFF000033u);
    ASSERT_EQ(f.decoder->decode(format32(), {0, 6, 8, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(7, 7), 0xFF0000FFu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderTight, TwelveBytesOfRowsAreCompressed)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Two colours at width 10: 2 bytes a row, so 10 x 5 comes plain and 10 x 6 compressed. Four-
    // byte TPIXELs (depth 32): 1 x 2 plain, 1 x 3 compressed.
    Bytes stream = pythonStream(kTight + R"(
u8(0x40); u8(1); u8(1); raw(tp(0x111111) + tp(0x222222)); raw(bytes([0x80, 0x40] * 5))
u8(0x40); u8(1); u8(1); raw(tp(0x333333) + tp(0x444444)); tz("s0", bytes([0x00, 0x40] * 6))
u8(0x00); raw(struct.pack("<II", 0xAA010203, 0xBB040506))
u8(0x00); tz("s0", struct.pack("<III", 0x070809, 0x0A0B0C, 0x0D0E0F))
)");
    DecoderFixture f(7, kYBitmapFormatRGBA32, 16, 16, stream);
    ASSERT_EQ(f.decoder->decode(format32(), {0, 0, 10, 5}), kYResultOK);
    // Index bits run from the high end of each byte: 0x80, 0x40 gives pixels 0 and 9 of a row the
    // second colour, and the others the first.
    EXPECT_EQ(f.pixel(0, 0), 0xFF222222u);
    EXPECT_EQ(f.pixel(1, 0), 0xFF111111u);
    EXPECT_EQ(f.pixel(9, 4), 0xFF222222u);
    ASSERT_EQ(f.decoder->decode(format32(), {0, 5, 10, 6}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 5), 0xFF333333u);
    EXPECT_EQ(f.pixel(9, 10), 0xFF444444u);
    // The top byte of a 4-byte TPIXEL does not reach the bitmap: 0xAA010203 is drawn as
    // 0xFF010203.
    ASSERT_EQ(f.decoder->decode(format32(32), {12, 0, 1, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(12, 0), 0xFF010203u);
    EXPECT_EQ(f.pixel(12, 1), 0xFF040506u);
    // This data continues the "s0" deflate stream of the second rectangle, so stream 0 must have
    // kept its state across the plain rectangle in between.
    ASSERT_EQ(f.decoder->decode(format32(32), {13, 0, 1, 3}), kYResultOK);
    EXPECT_EQ(f.pixel(13, 2), 0xFF0D0E0Fu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderTight, RowsKeepTheirColoursOnEveryFormat)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Copy and palette rows, plain and compressed, written directly (32-bit) or packed (16-bit).
    const std::string script = kTight + R"(
u8(0x00); raw(tp(0x0000FF) + tp(0x00FF00))
u8(0x40); u8(1); u8(2); raw(tp(0xFF0000) + tp(0x0000FF) + tp(0x00FF00)); tz("s0", bytes([0, 1, 2, 0] * 3))
)";
    struct Case {
        YBitmapPixelFormat format;
        uint32_t red, green, blue;
    };
    // The words that pure red, green and blue become in each bitmap. A TPIXEL has red in its first
    // byte, so tp(0x0000FF) is red and must end up as 0xFFFF0000 in a BGRA32 word.
    const Case cases[] = {{kYBitmapFormatRGBA32, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000},
                          {kYBitmapFormatBGRA32, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                          {kYBitmapFormatRGB565, 0xF800, 0x07E0, 0x001F},
                          {kYBitmapFormatRGB555, 0x7C00, 0x03E0, 0x001F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        DecoderFixture f(7, c.format, 8, 8, pythonStream(script));
        ASSERT_EQ(f.decoder->decode(format32(), {0, 0, 2, 1}), kYResultOK);
        EXPECT_EQ(f.pixel(0, 0), c.red);
        EXPECT_EQ(f.pixel(1, 0), c.green);
        // A palette of three colours takes one byte a pixel, so 4 x 3 pixels reach the 12 bytes
        // that are compressed. Each row reads 0, 1, 2, 0: blue, red, green, blue.
        ASSERT_EQ(f.decoder->decode(format32(), {0, 2, 4, 3}), kYResultOK);
        EXPECT_EQ(f.pixel(0, 2), c.blue);
        EXPECT_EQ(f.pixel(1, 3), c.red);
        EXPECT_EQ(f.pixel(2, 4), c.green);
    }
}

TEST(RFBDecoderTight, CompactLengths)
{
    struct Case {
        Bytes bytes;
        uint32_t value;
    };
    // The first two bytes give 7 bits each, low bits first, and their top bit calls for another
    // byte; the third gives all 8 bits. So 0x80, 0x01 is 0 + (1 << 7) = 128, and three times 0xFF
    // is 127 + (127 << 7) + (255 << 14) = 4194303, the largest length.
    const Case cases[] = {
        {{0x05}, 5}, {{0x80, 0x01}, 128}, {{0xFF, 0xFF, 0x01}, 32767}, {{0xFF, 0xFF, 0xFF}, 4194303}};
    for (const Case& c : cases) {
        DecoderFixture f(7, kYBitmapFormatRGBA32, 4, 4, c.bytes);
        uint32_t value = 0;
        EXPECT_EQ(YCastPtr<RFBDecoderTight>(f.decoder.get())->readCompactLength(&value), kYResultOK);
        EXPECT_EQ(value, c.value);
    }
}

// The palette size is sent less one, so the byte 255 means 256 colours, the most an index byte can
// name. Control byte 0x60 is the filter flag 0x40 with stream 2 in the next two bits. Each index i
// stands for the grey 0x010101 * i, which ties every pixel to its index.
TEST(RFBDecoderTight, FullPaletteOfTwoHundredFiftySixColours)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(kTight + R"(
u8(0x60); u8(1); u8(255); raw(b"".join(tp(0x010101 * i) for i in range(256))); tz("s2", bytes(range(256)))
)");
    DecoderFixture f(7, kYBitmapFormatBGRA32, 16, 16, stream);
    ASSERT_EQ(f.decoder->decode(format32(), {0, 0, 16, 16}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(f.pixel(1, 0), 0xFF010101u);
    EXPECT_EQ(f.pixel(15, 15), 0xFFFFFFFFu);
}

// The gradient filter, applied by a Python encoder to a known picture: the decoder must give the
// picture back, also across the chunks a tall 16-bit rectangle is inflated in.
TEST(RFBDecoderTight, GradientGivesThePictureBackAcrossChunks)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int64_t width = 2048, height = 40;
    // The encoder predicts each component as left + up - upper left, clamped to 0..M, with
    // neighbours outside the picture taken as 0, and sends the difference modulo M + 1. For red at
    // x = 11, y = 0 the value is 33 % 32 = 1 and the prediction 30, so it sends (1 - 30) & 31 = 3;
    // the decoder gets back (30 + 3) & 31 = 1. A row needs the decoded row above it, so that row
    // has to survive from one chunk to the next.
    Bytes stream = pythonStream(kTight + R"(
W, H = 2048, 40
M = (31, 63, 31)
def comp(x, y): return ((x * 3 + y * 5) % 32, (x // 7 + 2 * y * y) % 64, (x * y) % 32)
pic = [[comp(x, y) for x in range(W)] for y in range(H)]
out16 = bytearray()
for y in range(H):
    for x in range(W):
        r = []
        for c in range(3):
            left = pic[y][x - 1][c] if x else 0
            up = pic[y - 1][x][c] if y else 0
            ul = pic[y - 1][x - 1][c] if x and y else 0
            p = min(max(left + up - ul, 0), M[c])
            r.append((pic[y][x][c] - p) & M[c])
        out16 += struct.pack("<H", r[0] << 11 | r[1] << 5 | r[2])
u8(0x40); u8(2); tz("s0", out16)
)");
    DecoderFixture f(7, kYBitmapFormatRGB565, width, height, stream);
    ASSERT_EQ(f.decoder->decode(format16(), {0, 0, width, height}), kYResultOK);
    // Counting mismatches gives one failure with a total instead of up to 81920 separate ones.
    int wrong = 0;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            // These are the formulas of comp in the script; a change to one side needs the same
            // change on the other.
            const uint32_t r = (x * 3 + y * 5) % 32, g = (x / 7 + 2 * y * y) % 64, b = (x * y) % 32;
            wrong += f.pixel(x, y) != (r << 11 | g << 5 | b);
        }
    EXPECT_EQ(wrong, 0);
}

// Here each component is a byte of its own, clamped to 255 and wrapped modulo 256. Green at x = 0
// goes from 180 in row 2 to 270 % 256 = 14 in row 3: the encoder sends (14 - 180) & 255 = 90, and
// 180 + 90 wraps back to 14.
TEST(RFBDecoderTight, TwentyFourBitGradient)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(kTight + R"(
W, H = 5, 4
pic = [[((x * 60 + y) % 256, (y * 90) % 256, (x * y * 40) % 256) for x in range(W)] for y in range(H)]
d = bytearray()
for y in range(H):
    for x in range(W):
        for c in range(3):
            left = pic[y][x - 1][c] if x else 0
            up = pic[y - 1][x][c] if y else 0
            ul = pic[y - 1][x - 1][c] if x and y else 0
            d.append((pic[y][x][c] - min(max(left + up - ul, 0), 255)) & 255)
u8(0x40); u8(2); tz("s0", d)
)");
    DecoderFixture f(7, kYBitmapFormatRGBA32, 8, 8, stream);
    // The rectangle starts at (1, 1) in a wider bitmap, so a mix-up of picture width and bitmap
    // stride, or a lost origin, shows up as wrong pixels.
    ASSERT_EQ(f.decoder->decode(format32(), {1, 1, 5, 4}), kYResultOK);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 5; ++x) {
            const uint32_t r = (x * 60 + y) % 256, g = (y * 90) % 256, b = (x * y * 40) % 256;
            EXPECT_EQ(f.pixel(1 + x, 1 + y), r | g << 8 | b << 16 | 0xFF000000u) << x << "," << y;
        }
}

// A test picture as PPM, and through cjpeg.
Bytes picturePPM(int64_t width, int64_t height)
{
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            // Red grows to the right and green downwards. Blue follows the diagonal and wraps once
            // x - y leaves -64..63; at 64 x 48 it stays within 34 and 254, so that picture has no
            // hard edges to cost JPEG quality.
            ppm.push_back(static_cast<uint8_t>(x * 255 / width));
            ppm.push_back(static_cast<uint8_t>(y * 255 / height));
            ppm.push_back(static_cast<uint8_t>(128 + (x - y) * 2));
        }
    return ppm;
}

// Needs cjpeg on the machine, so callers name it in HALVANE_REQUIRE_TOOL first.
Bytes jpegOf(const Bytes& ppm)
{
    std::string jpeg = halvane::test::runOnBytes("cjpeg -quality 95", ppm);
    return Bytes(jpeg.begin(), jpeg.end());
}

// Puts the JPEG control byte 0x90 and the compact length before the data. A length of 1000 becomes
// 0xE8, 0x07: the low 7 bits are 104, plus the flag 0x80, and 1000 >> 7 is 7. The length must stay
// below 1 << 22, since the third byte holds only 8 bits.
Bytes tightJPEG(const Bytes& jpeg)
{
    Bytes out{0x90};
    uint32_t n = static_cast<uint32_t>(jpeg.size());
    out.push_back(static_cast<uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
    if (n > 0x7F) out.push_back(static_cast<uint8_t>(((n >> 7) & 0x7F) | (n > 0x3FFF ? 0x80 : 0)));
    if (n > 0x3FFF) out.push_back(static_cast<uint8_t>(n >> 14));
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    return out;
}

TEST(RFBDecoderTight, JPEGMatchesThePicture)
{
    HALVANE_REQUIRE_TOOL("cjpeg");
    const int64_t width = 64, height = 48;
    Bytes ppm = picturePPM(width, height);
    DecoderFixture f(7, kYBitmapFormatBGRA32, width, height, tightJPEG(jpegOf(ppm)));
    ASSERT_EQ(f.decoder->decode(format32(), {0, 0, width, height}), kYResultOK);
    // The samples are the last width * height * 3 bytes, which skips the text header whatever its
    // length.
    const size_t start = ppm.size() - static_cast<size_t>(width * height * 3);
    double error = 0;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t p = f.pixel(x, y);
            const uint8_t* want = &ppm[start + static_cast<size_t>((y * width + x) * 3)];
            // A BGRA32 word has red in bits 16 to 23, while the PPM has red first; got is put in
            // the PPM's order.
            const int got[3] = {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                                static_cast<int>(p & 255)};
            for (int c = 0; c < 3; ++c)
                error += (got[c] - want[c]) * (got[c] - want[c]);
            EXPECT_EQ(p >> 24, 255u);
        }
    // JPEG is lossy, so the test bounds the mean error instead of asking for equal pixels: 35 dB
    // is a mean squared error of about 20.6, or some 4.5 levels a component.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (error / static_cast<double>(width * height * 3)));
    EXPECT_GT(psnr, 35.0);
}

// Only the picture is cut. The compact length is written for the shortened data, so the stream
// around it stays whole, decode succeeds and no byte is left over.
TEST(RFBDecoderTight, JPEGCutShortDrawsTheLinesSoFar)
{
    HALVANE_REQUIRE_TOOL("cjpeg");
    const int64_t width = 64, height = 256;
    Bytes jpeg = jpegOf(picturePPM(width, height));
    // Cut halfway through the entropy-coded data after the start-of-scan marker.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < jpeg.size() && !scan; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    jpeg.resize(scan + (jpeg.size() - scan) / 2);
    DecoderFixture f(7, kYBitmapFormatRGBA32, width, height, tightJPEG(jpeg));
    ASSERT_EQ(f.decoder->decode(format32(), {0, 0, width, height}), kYResultOK);
    // 0xEEEEEEEE is what an untouched pixel holds: the first line must have been drawn and the
    // last must not.
    EXPECT_NE(f.pixel(0, 0), 0xEEEEEEEEu);
    EXPECT_EQ(f.pixel(0, height - 1), 0xEEEEEEEEu);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderTight, BadRectanglesFail)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("cjpeg");
    Bytes jpeg = jpegOf(picturePPM(16, 16));
    const Bytes header(jpeg.begin(), jpeg.begin() + 40);
    // The first 200 bytes stay as they were, so the data still begins as a JPEG; after them comes
    // a pattern that repeats every 256 bytes.
    Bytes garbage = jpeg;
    for (size_t i = 200; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37);
    struct Case {
        const char* name;
        Bytes stream;
        YIntRect rect;
        YResult expected;
    };
    // Malformed Tight or JPEG data gives kYResultFBInvalidMessageFormat; only data that zlib
    // itself rejects gives kYResultZLibError. In "rows short" zlib is content, but 20 bytes come
    // out where 8 x 8 x 3 = 192 are needed.
    const Case cases[] = {
        {"compact length 0", {0x00, 0x00}, {0, 0, 8, 8}, kYResultFBInvalidMessageFormat},
        {"filter 3", {0x40, 0x03}, {0, 0, 8, 8}, kYResultFBInvalidMessageFormat},
        {"palette of one", {0x40, 0x01, 0x00}, {0, 0, 8, 8}, kYResultFBInvalidMessageFormat},
        {"cc 0xA0", {0xA0, 0, 0, 0}, {0, 0, 8, 8}, kYResultFBInvalidMessageFormat},
        {"cc 0xFF", {0xFF, 0, 0, 0}, {0, 0, 8, 8}, kYResultFBInvalidMessageFormat},
        {"JPEG length 0", {0x90, 0x00}, {0, 0, 16, 16}, kYResultFBInvalidMessageFormat},
        {"JPEG of another size", tightJPEG(jpeg), {0, 0, 16, 8}, kYResultFBInvalidMessageFormat},
        {"JPEG cut in its header", tightJPEG(header), {0, 0, 16, 16}, kYResultFBInvalidMessageFormat},
        {"JPEG garbage", tightJPEG(garbage), {0, 0, 16, 16}, kYResultFBInvalidMessageFormat},
        {"not a JPEG", tightJPEG(Bytes(64, 0x55)), {0, 0, 16, 16}, kYResultFBInvalidMessageFormat},
        {"corrupt zlib",
         pythonStream(kTight + "u8(0); compact(20); raw(bytes(range(20)))"),
         {0, 0, 8, 8},
         kYResultZLibError},
        {"rows short",
         pythonStream(kTight + "u8(0); tz(\"s\", bytes(20))"),
         {0, 0, 8, 8},
         kYResultFBInvalidMessageFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for every case, so that no zlib state left by a failure affects the next
        // one.
        DecoderFixture f(7, kYBitmapFormatRGBA32, 16, 16, c.stream);
        EXPECT_EQ(f.decoder->decode(format32(), c.rect), c.expected);
    }
    // Basic compression wider than its row stores: refused right after the control byte.
    DecoderFixture wide(7, kYBitmapFormatRGBA32, 16, 16, {0x00, 1, 2, 3});
    // kMaximumWidth is 2048, which makes 2049 the smallest width refused.
    EXPECT_EQ(wide.decoder->decode(format32(), {0, 0, 2049, 1}), kYResultFBInvalidMessageFormat);
    EXPECT_EQ(wide.remaining(), 3u);
}

// The width limit belongs to the stored rows of basic compression; fills and JPEG pictures must
// pass it.
TEST(RFBDecoderTight, FillAndJPEGWiderThanBasicRows)
{
    HALVANE_REQUIRE_TOOL("cjpeg");
    // A plain-coloured 8K screen comes as one fill rectangle of its whole width.
    DecoderFixture fill(7, kYBitmapFormatRGBA32, 7680, 3, {0x80, 0x10, 0x20, 0x30});
    ASSERT_EQ(fill.decoder->decode(format32(), {0, 0, 7680, 3}), kYResultOK);
    // The bytes 0x10, 0x20, 0x30 are red, green and blue, and red is the low byte of the word.
    EXPECT_EQ(fill.pixel(0, 0), 0xFF302010u);
    EXPECT_EQ(fill.pixel(7679, 2), 0xFF302010u);
    EXPECT_EQ(fill.remaining(), 0u);
    // A wide JPEG on a 16-bit picture goes line by line through the row buffer.
    const int64_t width = 3000, height = 8;
    DecoderFixture jpeg(7, kYBitmapFormatRGB565, width, height, tightJPEG(jpegOf(picturePPM(width, height))));
    ASSERT_EQ(jpeg.decoder->decode(format32(), {0, 0, width, height}), kYResultOK);
    // Red is 0 at the left edge and 2999 * 255 / 3000 = 254 at the right, so equal corners would
    // mean that the picture did not reach its far end.
    EXPECT_NE(jpeg.pixel(width - 1, height - 1), jpeg.pixel(0, 0));
    EXPECT_EQ(jpeg.remaining(), 0u);
}

} // namespace
