// The planar codec: our encoder to our decoder (and to the 32-bit path of bitmap decompression),
// a Python reader of the encoder's planes and a Python YCoCg encoder written from the protocol
// (Tests/RDPCodec/planar.py), the plane RLE writer's segments, and the streams to refuse.

#include "RDP/codec/BitmapDecompress.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;

// Contexts come from the codec's own constructor, so they go back through its matching free
// function. Streams and pictures the codec allocates are released separately with std::free.
struct PlanarDeleter {
    void operator()(BITMAP_PLANAR_CONTEXT* c) const { hrdp_bitmap_planar_context_free(c); }
};
using Planar = std::unique_ptr<BITMAP_PLANAR_CONTEXT, PlanarDeleter>;

// Rows are packed without padding, so the step is width * 4, and the tests pass exactly that
// wherever an Image is a source.
struct Image {
    uint32_t width, height;
    std::vector<uint8_t> pixels; // B, G, R, A; rows top down

    const uint8_t* row(uint32_t y) const { return pixels.data() + size_t(y) * width * 4; }
};

// Flat areas, gradients and noise, with alpha varying.
Image testImage(uint32_t width, uint32_t height, bool noise, uint32_t seed)
{
    // The random bytes are one per byte of the picture, so a noise pixel at byte offset k takes
    // bytes k to k + 3, its alpha included.
    Image im{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    std::vector<uint8_t> random = halvane::test::patternBytes(im.pixels.size(), seed);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            uint8_t* p = im.pixels.data() + (size_t(y) * width + x) * 4;
            size_t k = size_t(p - im.pixels.data());
            // Blocks are 5 pixels wide and 3 high, and the block sum modulo 4 picks the filling: 1
            // is a gradient, 3 is noise, 0 and 2 are flat. Pixel (7, 4) gives 1 + 1 = 2, flat;
            // pixel (16, 0) gives 3, noise. In a picture one pixel wide, rows 0 to 2 are flat and
            // rows 3 and 4 are gradient.
            if (noise || (x / 5 + y / 3) % 4 == 3) {
                for (int c = 0; c < 4; c++) p[c] = random[k + c];
            } else if ((x / 5 + y / 3) % 4 == 1) {
                p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t(x + y), p[3] = 0x80;
            } else {
                p[0] = 0x20, p[1] = 0x90, p[2] = 0xE0, p[3] = 0xFF;
            }
        }
    return im;
}

// Returns an empty vector when the encoder gives no stream, so callers can test for that before
// they look at the header byte. The encoder's buffer is copied and freed here; nothing outlives
// the call but the vector.
std::vector<uint8_t> encode(const Image& im, uint32_t flags)
{
    // The context is never smaller than the picture. Pictures under 64 on a side still get a 64
    // wide or high context, so picture and context sizes differ in most cases.
    Planar ctx(hrdp_bitmap_planar_context_new(flags, std::max(64u, im.width), std::max(64u, im.height)));
    uint32_t size = 0;
    uint8_t* out = hrdp_bitmap_compress_planar(ctx.get(), im.pixels.data(), HRDP_PIXEL_FORMAT_XRGB32, im.width,
                                               im.height, int32_t(im.width * 4), nullptr, &size);
    if (!out) return {};
    std::vector<uint8_t> stream(out, out + size);
    std::free(out);
    return stream;
}

// A destination larger than any picture decoded into it, filled with 0x5A. The largest picture,
// 64x64 at (3, 2), ends before column 67 and row 66, which leaves a border on all four sides where
// a stray write shows.
struct Surface {
    static constexpr uint32_t kW = 80, kH = 70, kX = 3, kY = 2;
    std::vector<uint8_t> bytes;
    uint32_t pixelBytes;
    explicit Surface(uint32_t pb) : bytes(size_t(kW) * kH * pb, 0x5A), pixelBytes(pb) {}
    int32_t step() const { return int32_t(kW * pixelBytes); }
};

// The rectangle of the surface at its offset, and whether everything around it kept its sentinel.
std::vector<uint8_t> cut(const Surface& s, uint32_t width, uint32_t height, bool* outsideKept)
{
    // The bytes come out row by row without gaps, the layout of Image::pixels, so the result
    // compares directly with an expected picture. For the bytes around the rectangle only the
    // sentinel is checked, and one changed byte is enough to clear the flag.
    std::vector<uint8_t> rect;
    *outsideKept = true;
    for (uint32_t y = 0; y < Surface::kH; y++)
        for (uint32_t x = 0; x < Surface::kW; x++) {
            const uint8_t* p = s.bytes.data() + (size_t(y) * Surface::kW + x) * s.pixelBytes;
            bool inside = x >= Surface::kX && x < Surface::kX + width && y >= Surface::kY && y < Surface::kY + height;
            for (uint32_t c = 0; c < s.pixelBytes; c++) {
                if (inside)
                    rect.push_back(p[c]);
                else if (p[c] != 0x5A)
                    *outsideKept = false;
            }
        }
    return rect;
}

TEST(Planar, OwnStreamsDecodeBackRawAndRleWithAndWithoutAlpha)
{
    // Flag 0x10 asks for RLE and 0x20 leaves the alpha plane out. rleExpected is what the header
    // should say, which is not always what was asked for: four planes of noise do not shrink under
    // RLE, so the encoder falls back to raw planes.
    struct Case {
        uint32_t flags;
        bool noise;
        bool rleExpected;
    } cases[] = {
        {0x00, false, false}, {0x20, false, false}, {0x10, false, true},
        {0x30, false, true},  {0x10, true, false},
        // Three planes of noise fit the budget of four raw planes.
        {0x30, true, true},
    };
    for (const Case& c : cases) {
        for (auto [w, h] : {std::pair{37u, 23u}, std::pair{64u, 64u}, std::pair{1u, 5u}}) {
            SCOPED_TRACE("flags " + std::to_string(c.flags) + " noise " + std::to_string(c.noise) + " " +
                         std::to_string(w) + "x" + std::to_string(h));
            Image im = testImage(w, h, c.noise, w + h);
            std::vector<uint8_t> stream = encode(im, c.flags);
            ASSERT_FALSE(stream.empty());
            bool alpha = !(c.flags & 0x20);
            // A column of single pixels costs a control byte each: twice the raw size.
            bool rleExpected = c.rleExpected && w > 1;
            // The header carries the same two bits as the flags, but 0x10 reports the encoding
            // really used.
            EXPECT_EQ(stream[0], (alpha ? 0 : 0x20) | (rleExpected ? 0x10 : 0));
            // Raw planes have a fixed size: the header byte, one byte per pixel and plane, and one
            // pad byte at the end. 37x23 is 851 pixels, so 3406 bytes with alpha and 2555 without.
            if (!rleExpected) EXPECT_EQ(stream.size(), 2 + (alpha ? 4u : 3u) * w * h);

            // What a 32-bit decode must give: the source pixels, except that a stream without an
            // alpha plane decodes as opaque.
            std::vector<uint8_t> expected = im.pixels;
            if (!alpha)
                for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
            // The decoding context is made with flags 0 whatever the encoder was given, so the
            // layout of the planes has to come from the stream's header.
            Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
            Surface s32(4);
            uint8_t* dst = s32.bytes.data();
            // The last argument asks for a vertical flip. The encoder lists the bottom row first,
            // so flipping brings the picture back to top down, as in the source.
            ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst,
                                        HRDP_PIXEL_FORMAT_XRGB32, s32.step(), Surface::kX, Surface::kY, int32_t(w),
                                        int32_t(h), true),
                      1);
            // kept is filled in by cut, so it may only be read after the statement that calls it.
            // Comparing as hex makes a mismatch readable.
            bool kept = false;
            EXPECT_EQ(hex(cut(s32, w, h, &kept).data(), expected.size()), hex(expected.data(), expected.size()));
            EXPECT_TRUE(kept);

            // The same stream through the 16-bit destination equals the image copied to 16 bits.
            Surface s16(2), want16(2);
            dst = s16.bytes.data();
            ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst,
                                        HRDP_PIXEL_FORMAT_RGB565, s16.step(), Surface::kX, Surface::kY, int32_t(w),
                                        int32_t(h), true),
                      1);
            // The reference is made from the source image rather than from the decoded pixels.
            // RGB565 stores no alpha, so the 0xFF filling makes no difference here. Both surfaces
            // start with the same sentinel and are compared whole, borders included.
            ASSERT_EQ(hrdp_image_copy(want16.bytes.data(), HRDP_PIXEL_FORMAT_RGB565, want16.step(), Surface::kX,
                                      Surface::kY, int32_t(w), int32_t(h), im.pixels.data(), HRDP_PIXEL_FORMAT_XRGB32,
                                      int32_t(w * 4), 0, 0, nullptr),
                      1);
            EXPECT_EQ(s16.bytes, want16.bytes);

            // And through bitmap decompression, which leaves absent alpha bytes alone.
            std::vector<uint8_t> bitmap(size_t(w) * h * 4, 0x77);
            ASSERT_TRUE(bitmap_decompress(stream.data(), bitmap.data(), int(w), int(h), uint32_t(stream.size()), 32,
                                          32, false));
            // Without an alpha plane the fourth bytes are set to 0xFF here as well, so that the
            // comparison with expected is about the colours. With an alpha plane the decoded alpha
            // is compared too.
            if (!alpha)
                for (size_t i = 3; i < bitmap.size(); i += 4) bitmap[i] = 0xFF;
            EXPECT_EQ(bitmap, expected);
        }
    }
}

// Covers the call where the decoder supplies the buffer: a null destination with step -1. The rows
// then lie packed, 9 * 4 = 36 bytes apart, the buffer starts on a 16-byte boundary, and the caller
// frees it with std::free.
TEST(Planar, WithoutFlipTheFirstPlaneRowIsTheTopRowAndANullDestinationIsAllocated)
{
    Image im = testImage(9, 4, false, 3);
    std::vector<uint8_t> stream = encode(im, 0x10);
    Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
    uint8_t* dst = nullptr;
    ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst, HRDP_PIXEL_FORMAT_XRGB32, -1,
                                0, 0, 9, 4, false),
              1);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dst) % 16, 0u);
    // The encoder lists rows bottom up, so unflipped the picture is upside down.
    for (uint32_t y = 0; y < 4; y++) EXPECT_EQ(0, memcmp(dst + y * 36, im.row(3 - y), 36)) << "row " << y;
    std::free(dst);
}

TEST(Planar, RowsThatRepeatTheRowAboveDecodeLikeAnyOther)
{
    // Bands of equal rows, each band differing from the one before in one byte of one pixel only
    // (a colour byte at either end of the row, or alpha), between rows of noise: a repeated row
    // is copied whole, every other one decoded.
    const uint32_t w = 41, h = 24;
    // Every row starts as noise; the loop then overwrites all rows but 0, 6, 12 and 18, which stay
    // as the first rows of their bands.
    Image im = testImage(w, h, true, 9);
    for (uint32_t y = 1; y < h; y++) {
        if (y % 6 == 0) continue;
        std::memcpy(im.pixels.data() + size_t(y) * w * 4, im.row(y - 1), size_t(w) * 4);
        // The change falls in the middle of each group of six, and the two rows after it copy the
        // changed row. Rows 3 and 15 flip a bit of red in the last pixel (40), rows 9 and 21 a bit
        // of alpha in pixel 0. With flags 0x30 the alpha change is not in the stream, so rows 6 to
        // 11 are then all equal.
        if (y % 6 == 3) im.pixels[(size_t(y) * w + (y % 12 == 3 ? w - 1 : 0)) * 4 + (y % 12 == 3 ? 2 : 3)] ^= 0x40;
    }
    for (uint32_t flags : {0x10u, 0x30u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        std::vector<uint8_t> stream = encode(im, flags);
        // If the encoder fell back to raw planes there would be no repeated rows for the decoder
        // to recognise, and the rest would prove nothing about them.
        ASSERT_EQ(stream[0] & 0x10, 0x10);
        std::vector<uint8_t> expected = im.pixels;
        if (flags & 0x20)
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
        Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
        Surface s32(4);
        uint8_t* dst = s32.bytes.data();
        ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst, HRDP_PIXEL_FORMAT_XRGB32,
                                    s32.step(), Surface::kX, Surface::kY, int32_t(w), int32_t(h), true),
                  1);
        bool kept = false;
        EXPECT_EQ(hex(cut(s32, w, h, &kept).data(), expected.size()), hex(expected.data(), expected.size()));
        EXPECT_TRUE(kept);
        // Unflipped, the rows come upside down.
        std::vector<uint8_t> unflipped(expected.size());
        // This buffer is the test's own and exactly one picture long, with packed rows and no
        // offset.
        dst = unflipped.data();
        ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst, HRDP_PIXEL_FORMAT_XRGB32,
                                    int32_t(w * 4), 0, 0, int32_t(w), int32_t(h), false),
                  1);
        for (uint32_t y = 0; y < h; y++)
            EXPECT_EQ(0, memcmp(unflipped.data() + size_t(y) * w * 4, expected.data() + size_t(h - 1 - y) * w * 4, w * 4))
                << "row " << y;
    }
}

TEST(Planar, LongRowsOfFullRunsDecodeLikeAnyOther)
{
    // Rows wider than four runs of 47: rows equal to the one above, a row brighter than the one
    // above by the same amount throughout (full runs repeating a difference), and rows changing
    // in one pixel only, at the start, past the first full runs or at the end.
    const uint32_t w = 203, h = 12;
    // 203 is 15 + 4 * 47, so an unchanged row is long enough for several full runs in each plane.
    Image im = testImage(w, h, true, 5);
    for (uint32_t y = 1; y < h; y++) {
        uint8_t* row = im.pixels.data() + size_t(y) * w * 4;
        std::memcpy(row, im.row(y - 1), size_t(w) * 4);
        // The addition wraps modulo 256 (0xFE becomes 0x03), so the difference from the row above
        // is 5 in every byte, alpha included, even where the value overflows.
        if (y == 3)
            for (uint32_t i = 0; i < w * 4; i++) row[i] = uint8_t(row[i] + 5);
        static const uint32_t changed[] = {0, 150, w - 1, 47, 95};
        // Rows 5 to 9 each change one byte of one pixel, and y % 4 moves the change through the
        // channels: row 5 changes green of pixel 0, row 7 alpha of pixel 202, row 8 blue of pixel
        // 47. Since each row was first copied from the one above, earlier changes carry on
        // downwards.
        if (y >= 5 && y < 10) row[changed[y - 5] * 4 + y % 4] ^= 0x21;
    }
    for (uint32_t flags : {0x10u, 0x30u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        std::vector<uint8_t> stream = encode(im, flags);
        ASSERT_EQ(stream[0], flags);
        // 0xF2 is the control byte for a run of 47 without raw bytes. Requiring many of them makes
        // sure the stream holds the full runs this test is about, and not just short segments.
        ASSERT_GT(std::count(stream.begin(), stream.end(), 0xF2), 20);
        std::vector<uint8_t> expected = im.pixels;
        if (flags & 0x20)
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
        Planar ctx(hrdp_bitmap_planar_context_new(0, w, h));
        std::vector<uint8_t> out(expected.size(), 0x5A);
        uint8_t* dst = out.data();
        ASSERT_EQ(planar_decompress(ctx.get(), stream.data(), uint32_t(stream.size()), &dst, HRDP_PIXEL_FORMAT_XRGB32,
                                    int32_t(w * 4), 0, 0, int32_t(w), int32_t(h), true),
                  1);
        for (uint32_t y = 0; y < h; y++)
            EXPECT_EQ(hex(out.data() + size_t(y) * w * 4, w * 4), hex(expected.data() + size_t(y) * w * 4, w * 4))
                << "row " << y;
    }
}

// Checks the encoder without our decoder, so that an error made alike on both sides cannot cancel
// out. The script's planes are compared with the planes split straight from the source pixels.
TEST(Planar, ThePythonReaderGetsTheEncodersPlanesBack)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/planar.py").string();
    for (uint32_t flags : {0x10u, 0x30u, 0x00u}) {
        Image im = testImage(61, 13, false, flags + 1);
        // A top row of long runs.
        for (uint32_t x = 0; x < 61; x++) std::memset(im.pixels.data() + x * 4, x < 20 ? 0x11 : 0, 4);
        std::vector<uint8_t> stream = encode(im, flags);
        // The script reads width, height and the stream in hex from its standard input. It answers
        // with words separated by blanks: the header, the four planes in hex and the control
        // bytes, with "-" for a part the stream does not have.
        std::string input = "61 13 " + hex(stream.data(), stream.size());
        std::istringstream out(halvane::test::runOnBytes("/usr/bin/python3 " + script + " decode",
                                                          std::vector<uint8_t>(input.begin(), input.end())));
        std::string header, a, r, g, b, controls;
        out >> header >> a >> r >> g >> b >> controls;
        // On failure the first word is "error" and the next one, read into a, tells what went
        // wrong.
        ASSERT_NE(header, "error") << a;
        std::vector<uint8_t> planes[4];
        for (auto& p : planes) p.resize(61 * 13);
        // The order is alpha, red, green, blue, the order of the planes in the stream. The split
        // has to list the rows in the encoder's order as well, or the hex strings would differ.
        uint8_t* ptrs[4] = {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()};
        ASSERT_EQ(hrdp_split_color_planes(im.pixels.data(), HRDP_PIXEL_FORMAT_XRGB32, 61, 13, 61 * 4, ptrs), 0);
        EXPECT_EQ(a, flags & 0x20 ? "-" : hex(planes[0].data(), planes[0].size()));
        EXPECT_EQ(r, hex(planes[1].data(), planes[1].size()));
        EXPECT_EQ(g, hex(planes[2].data(), planes[2].size()));
        EXPECT_EQ(b, hex(planes[3].data(), planes[3].size()));
        // Raw planes have no control bytes, so the script may report "-" for them exactly when RLE
        // was not asked for.
        EXPECT_EQ(controls == "-", !(flags & 0x10));
    }
}

TEST(Planar, RleRowsAreCutIntoTheSegmentsOfTheFormat)
{
    struct Case {
        std::vector<uint8_t> row;
        const char* expected;
    };
    // In a first row the value before the first pixel counts as zero, so a row of zeros is all run
    // and needs no raw byte.
    auto zeros = [](size_t n) { return std::vector<uint8_t>(n, 0); };
    std::vector<uint8_t> distinct16;
    for (uint8_t i = 1; i <= 16; i++) distinct16.push_back(i);
    // The high half of a control byte counts raw bytes, the low half the repeats of the last
    // value: 13 05 is one raw 5 and three repeats. Two equal bytes are too short for a run, hence
    // 30 05 05 06. Low halves 1 and 2 mean runs of 16 or 32 plus the high half: 0f 41 is 15 + 20 =
    // 35, and 0f f2 is 15 + 47 = 62. A remainder under 3 cannot be a run, so the run before it
    // gives some up: 16 is 13 + 3, and 63 is 15 + 45 + 3.
    std::vector<Case> cases = {
        {{5, 5, 5, 5}, "1305"},
        {{5, 5, 6}, "30050506"},
        {distinct16, "f00102030405060708090a0b0c0d0e0f1010"},
        {zeros(15), "0f"},
        {zeros(16), "0d03"},
        {zeros(17), "0d04"},
        {zeros(20), "0f05"},
        {zeros(35), "0f41"},
        {zeros(62), "0ff2"},
        {zeros(63), "0fd203"},
        {zeros(64), "0fd204"},
        {zeros(65), "0ff203"},
        {zeros(115), "0ff2f206"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(64);
        // size goes in as the room in the buffer and comes back as the bytes written, so it is set
        // anew for each case.
        uint32_t size = uint32_t(out.size());
        ASSERT_NE(hrdp_bitmap_planar_compress_plane_rle(c.row.data(), uint32_t(c.row.size()), 1, out.data(), &size),
                  nullptr);
        EXPECT_EQ(hex(out.data(), size), c.expected) << "row of " << c.row.size();
    }
    // Running out of room fails.
    std::vector<uint8_t> out(4);
    // The 16 distinct values need 18 bytes, as the table above shows: two control bytes and the
    // values themselves.
    uint32_t size = 4;
    EXPECT_EQ(hrdp_bitmap_planar_compress_plane_rle(distinct16.data(), 16, 1, out.data(), &size), nullptr);
}

// The expected pixels come from the script that made the stream, so neither our encoder nor our
// arithmetic has a part in them.
TEST(Planar, PythonYCoCgStreamsDecodeToWhatTheEncoderPredicts)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/planar.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " ycocg", {}));
    int n = 0;
    Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
    // Each line holds one stream: width, height, the stream in hex and the pixels it must decode
    // to. One context serves them all, so nothing left from one picture may show in the next.
    for (std::string line; std::getline(lines, line); n++) {
        std::istringstream f(line);
        int w, h;
        std::string stream, pixels;
        f >> w >> h >> stream >> pixels;
        std::vector<uint8_t> src = fromHex(stream);
        // The 0x33 filling differs from a cleared buffer, so a byte the decoder skips is not
        // mistaken for a decoded zero.
        std::vector<uint8_t> dst(size_t(w) * h * 4, 0x33);
        uint8_t* p = dst.data();
        ASSERT_EQ(planar_decompress(ctx.get(), src.data(), uint32_t(src.size()), &p, HRDP_PIXEL_FORMAT_XRGB32, w * 4,
                                    0, 0, w, h, false),
                  1)
            << "header " << int(src[0]);
        EXPECT_EQ(hex(dst.data(), dst.size()), pixels) << "header " << int(src[0]);
        // Bitmap decompression takes no colour loss.
        EXPECT_FALSE(bitmap_decompress(src.data(), dst.data(), w, h, uint32_t(src.size()), 32, 32, false));
    }
    // Without this count a script that printed nothing, or stopped early, would let the test pass
    // with few or no streams decoded.
    EXPECT_EQ(n, 28);
}

TEST(Planar, BadStreamsFailBeforeAnyPixelIsWritten)
{
    Image im = testImage(6, 4, false, 9);
    std::vector<uint8_t> rle = encode(im, 0x10), raw = encode(im, 0x00);
    // The longer and the cut stream are meant to test RLE planes, so the encoder must really have
    // chosen RLE for this small picture.
    ASSERT_EQ(rle[0], 0x10);
    std::vector<uint8_t> rleLonger = rle;
    rleLonger.push_back(0);
    // The raw stream is 98 bytes: header, 96 plane bytes and a pad byte. Taking off 3 removes the
    // pad byte and the last two bytes of the blue plane.
    std::vector<uint8_t> rawCut(raw.begin(), raw.end() - 3);
    std::vector<uint8_t> rleCut(rle.begin(), rle.end() - 1);
    // Each stream is refused for one reason. A row must be filled exactly: 0x07 is a run of 7 and
    // 0x05 a run of 5 where the width is 6. In the overflow case the low 32 bits of width * height
    // are 1, so a product kept in 32 bits would pass for a single pixel.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h;
    } cases[] = {
        {"RLE one byte longer", rleLonger, 6, 4},
        {"RLE cut", rleCut, 6, 4},
        {"raw plane cut", rawCut, 6, 4},
        {"raw with two pad bytes", [&] { auto v = raw; v.push_back(0); return v; }(), 6, 4},
        {"subsampling without colour loss", {0x08, 0, 0, 0, 0}, 1, 1},
        {"subsampling with colour loss", {0x0B, 0x10, 0x20, 0x30, 0x40, 0}, 1, 1},
        {"row past the width", {0x30, 0x07, 0x07, 0x07, 0x07}, 6, 1},
        {"row short of the width", {0x30, 0x05, 0x05, 0x05, 0x05}, 6, 1},
        {"control byte 0x12 is 33 wide", {0x30, 0x12, 0x12, 0x12}, 32, 1},
        {"full runs past the width", [] {
             // Rows of 47 + 3, two runs of 47 and 3 + 47: taken as they come, the stream would
             // be used up exactly.
             std::vector<uint8_t> v = {0x30};
             // The segments of one plane add up to 50, 94 and 50 pixels. Only a check of each row
             // against the width of 50 finds the second pair too long.
             for (int p = 0; p < 3; p++) v.insert(v.end(), {0xF2, 0x03, 0xF2, 0xF2, 0x03, 0xF2});
             return v;
         }(), 50, 3},
        {"product overflow", {0x30, 0x00}, 0x7FFFFFFF, 0x7FFFFFFF},
        {"empty", {}, 6, 4},
        {"negative width", raw, -6, 4},
    };
    Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
    for (const Case& c : cases) {
        // The buffer is new for each case and compared whole afterwards, so a decoder that wrote
        // some rows before it met the error would be noticed even though it returned -1.
        std::vector<uint8_t> dst(64 * 64 * 4, 0x5A);
        uint8_t* p = dst.data();
        EXPECT_EQ(planar_decompress(ctx.get(), c.bytes.data(), uint32_t(c.bytes.size()), &p, HRDP_PIXEL_FORMAT_XRGB32,
                                    64 * 4, 0, 0, c.w, c.h, false),
                  -1)
            << c.name;
        EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x5A)) << c.name;
    }
    // 0x12 is a run of 33 without raw bytes: three of them fill rows 33 wide.
    std::vector<uint8_t> runs = {0x30, 0x12, 0x12, 0x12};
    std::vector<uint8_t> dst(33 * 4, 0x5A);
    uint8_t* p = dst.data();
    // This uses the context that has just refused every stream above, so a failed decode must
    // leave it fit for use. Step -1 with a given buffer means packed rows, 33 * 4 bytes.
    ASSERT_EQ(planar_decompress(ctx.get(), runs.data(), uint32_t(runs.size()), &p, HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0,
                                33, 1, false),
              1);
    // Header 0x30 has no alpha plane: the three runs of zeros make every colour byte 0 and the
    // alpha is filled with 0xFF.
    for (size_t i = 0; i < dst.size(); i++) EXPECT_EQ(dst[i], i % 4 == 3 ? 0xFF : 0) << i;
}

// With no pixels the header byte alone is a complete stream, for RLE (0x30) and for raw planes
// (0x20), where no pad byte is asked for. Both calls must succeed and leave the destination as it
// was.
TEST(Planar, APictureWithoutPixelsIsItsHeaderWhateverItsOtherSide)
{
    // No rows are kept for planes without pixels: a height of 2^31 - 1 with width 0 costs nothing.
    Planar ctx(hrdp_bitmap_planar_context_new(0, 64, 64));
    for (uint8_t header : {0x30, 0x20}) {
        std::vector<uint8_t> dst(16, 0x5A);
        uint8_t* p = dst.data();
        EXPECT_EQ(planar_decompress(ctx.get(), &header, 1, &p, HRDP_PIXEL_FORMAT_XRGB32, 64, 0, 0, 0, 0x7FFFFFFF, false), 1)
            << int(header);
        EXPECT_EQ(planar_decompress(ctx.get(), &header, 1, &p, HRDP_PIXEL_FORMAT_XRGB32, 64, 0, 0, 0x7FFFFFF, 0, true), 1)
            << int(header);
        EXPECT_EQ(dst, std::vector<uint8_t>(16, 0x5A));
    }
}

} // namespace
