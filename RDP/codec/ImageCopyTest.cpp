// The copy family over format words, the overlap-safe move and the fill.

#include "RDP/codec/ImageCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Checks the copy family by running small images with known pixel values through the public
// functions and comparing whole buffers with hand-computed bytes. Most tests walk a table of cases
// and print the case's name or format words on failure. Buffers are prefilled with a marker or
// with numbered pixels, so a write outside the rectangle shows up as well as a wrong pixel. The
// move is compared with a plain copy through a second buffer, and the fill is repeated at shifted
// start addresses.
constexpr uint32_t ARGB32 = 0x20018888;
constexpr uint32_t RGB24 = 0x18010888;
constexpr uint32_t BGR24 = 0x18020888;
constexpr uint32_t INDEX8 = 0x08010000;
constexpr uint32_t MONO = 0x01010001;
constexpr uint32_t NIBBLE4 = 0x04010004;

// Sets the bottom-up bit and leaves the rest of the word alone: 0x20010888 becomes 0x60010888.
uint32_t flipped(uint32_t format)
{
    return format | (1u << 30);
}

// Only entry 5 has a colour, and its three components differ, so a wrong index or exchanged
// channels change the output.
std::vector<uint8_t> palette8()
{
    std::vector<uint8_t> p(256 * 4, 0);
    p[5 * 4 + 0] = 0x30, p[5 * 4 + 1] = 0x20, p[5 * 4 + 2] = 0x10; // blue, green, red
    return p;
}

// One case: the bytes of a single source pixel and the bytes it must turn into. The length of
// expected also sets the size of the output buffer.
struct Row {
    const char* name;
    uint32_t src, dst;
    std::vector<uint8_t> in, expected;
};

TEST(ImageCopy, EveryConversionOfTheTable)
{
    // The same colour as palette entry 5, so the 8-, 24- and 32-bit sources share expected values.
    // In 5-6-5 the fields are 0x10 >> 3 = 2, 0x20 >> 2 = 8 and 0x30 >> 3 = 6, giving 0x1106,
    // stored low byte first as 0x06, 0x11.
    const std::vector<uint8_t> bgrx = {0x30, 0x20, 0x10, 0x40};
    const std::vector<uint8_t> bgr = {0x30, 0x20, 0x10};
    const Row rows[] = {
        {"32 to 32 other type", HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_XBGR32, {1, 2, 3, 4}, {3, 2, 1, 0xFF}},
        {"32 same format", HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_XRGB32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"32 to alpha 32", HRDP_PIXEL_FORMAT_XRGB32, ARGB32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"32 to alpha 32 other type", HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_ABGR32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"32 to 565", HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_RGB565, bgrx, {0x06, 0x11}},
        {"32 to 565 type ignored", HRDP_PIXEL_FORMAT_XBGR32, HRDP_PIXEL_FORMAT_BGR565, bgrx, {0x06, 0x11}},
        {"32 to 555", HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_RGB555, bgrx, {0x86, 0x08}},
        {"32 to 24", HRDP_PIXEL_FORMAT_XRGB32, RGB24, bgrx, {0x10, 0x20, 0x30}},
        {"32 to 24 type ignored", HRDP_PIXEL_FORMAT_XRGB32, BGR24, bgrx, {0x10, 0x20, 0x30}},
        {"24 same format", RGB24, RGB24, bgr, bgr},
        {"24 other type", RGB24, BGR24, bgr, {0x10, 0x20, 0x30}},
        {"24 to 32", RGB24, HRDP_PIXEL_FORMAT_XRGB32, bgr, {0x30, 0x20, 0x10, 0xFF}},
        {"24 to 32 other type", RGB24, HRDP_PIXEL_FORMAT_XBGR32, bgr, {0x10, 0x20, 0x30, 0xFF}},
        {"24 to 565", RGB24, HRDP_PIXEL_FORMAT_RGB565, bgr, {0x06, 0x11}},
        {"24 to 565 other type", RGB24, HRDP_PIXEL_FORMAT_BGR565, bgr, {0x02, 0x31}},
        {"24 to 555", RGB24, HRDP_PIXEL_FORMAT_RGB555, bgr, {0x86, 0x08}},
        {"565 same format", HRDP_PIXEL_FORMAT_RGB565, HRDP_PIXEL_FORMAT_RGB565, {0x00, 0xF8}, {0x00, 0xF8}},
        {"565 other type", HRDP_PIXEL_FORMAT_RGB565, HRDP_PIXEL_FORMAT_BGR565, {0x00, 0xF8}, {0x1F, 0x00}},
        {"565 to 555 drops green's low bit", HRDP_PIXEL_FORMAT_RGB565, HRDP_PIXEL_FORMAT_RGB555, {0xE0, 0x07},
         {0xE0, 0x03}},
        {"565 to 32", HRDP_PIXEL_FORMAT_RGB565, HRDP_PIXEL_FORMAT_XRGB32, {0x00, 0xF8}, {0, 0, 0xFF, 0xFF}},
        {"565 to 32 other type", HRDP_PIXEL_FORMAT_RGB565, HRDP_PIXEL_FORMAT_XBGR32, {0x00, 0xF8}, {0xFF, 0, 0, 0xFF}},
        {"555 to 555 clears the top bit", HRDP_PIXEL_FORMAT_RGB555, HRDP_PIXEL_FORMAT_RGB555, {0xFF, 0xFF},
         {0xFF, 0x7F}},
        {"555 other type", HRDP_PIXEL_FORMAT_RGB555, HRDP_PIXEL_FORMAT_BGR555, {0x00, 0x7C}, {0x1F, 0x00}},
        {"555 to 565 widens green", HRDP_PIXEL_FORMAT_RGB555, HRDP_PIXEL_FORMAT_RGB565, {0xE0, 0x03}, {0xE0, 0x07}},
        {"555 to 32", HRDP_PIXEL_FORMAT_RGB555, HRDP_PIXEL_FORMAT_XRGB32, {0x10, 0x42}, {0x84, 0x84, 0x84, 0xFF}},
        {"8 to 8", INDEX8, INDEX8, {5}, {5}},
        {"8 to 565", INDEX8, HRDP_PIXEL_FORMAT_RGB565, {5}, {0x06, 0x11}},
        {"8 to 565 blue high", INDEX8, HRDP_PIXEL_FORMAT_BGR565, {5}, {0x02, 0x31}},
        {"8 to 555", INDEX8, HRDP_PIXEL_FORMAT_RGB555, {5}, {0x86, 0x08}},
        {"8 to 32", INDEX8, HRDP_PIXEL_FORMAT_XRGB32, {5}, {0x30, 0x20, 0x10, 0}},
        {"8 to 32 other type", INDEX8, HRDP_PIXEL_FORMAT_XBGR32, {5}, {0x10, 0x20, 0x30, 0}},
    };
    std::vector<uint8_t> palette = palette8();
    for (const Row& r : rows) {
        // Four marker bytes follow the expected pixel; the first of them is checked below.
        std::vector<uint8_t> out(r.expected.size() + 4, 0xEE);
        // The palette is passed for every case, as the sources that are not 8-bit ignore it.
        EXPECT_EQ(hrdp_image_copy(out.data(), r.dst, -1, 0, 0, 1, 1, r.in.data(), r.src, -1, 0, 0, palette.data()), 1)
            << r.name;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + ptrdiff_t(r.expected.size())), r.expected) << r.name;
        EXPECT_EQ(out[r.expected.size()], 0xEE) << r.name << ": wrote past the pixel";
    }
}

TEST(ImageCopy, PackedSourcesWithOddWidths)
{
    // One bit a pixel, 3 wide: one byte a row by the negative step, the partial byte consumed.
    const uint8_t mono[] = {0xA0, 0x40};
    uint32_t out[6];
    ASSERT_EQ(hrdp_image_copy(reinterpret_cast<uint8_t*>(out), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, 3, 2, mono, MONO,
                              -1, 0, 0, nullptr),
              1);
    // 0xA0 starts with bits 1, 0, 1 and 0x40 with 0, 1, 0. A set bit gives white, a clear one
    // opaque black. Were the second row read from the wrong byte, it would not be the inverse of
    // the first.
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                                                                          0xFF000000, 0xFFFFFFFF, 0xFF000000}));
    // Four bits a pixel, 3 wide: two bytes a row, high nibble first.
    const uint32_t palette[16] = {0, 0x11111111, 0x22222222, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF};
    // The rows hold indices 1, 15, 2 and 2, 1, 0. The fourth nibble of each row is padding; the
    // first row's is 15, so reading it as a pixel would put 0xFFFFFFFF into the output.
    const uint8_t nibbles[] = {0x1F, 0x2F, 0x21, 0x00};
    ASSERT_EQ(hrdp_image_copy(reinterpret_cast<uint8_t*>(out), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, 3, 2, nibbles,
                              NIBBLE4, -1, 0, 0, reinterpret_cast<const uint8_t*>(palette)),
              1);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), (std::vector<uint32_t>{0x11111111, 0xFFFFFFFF, 0x22222222,
                                                                          0x22222222, 0x11111111, 0}));
    // A source x offset counts in bits.
    ASSERT_EQ(hrdp_image_copy(reinterpret_cast<uint8_t*>(out), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, 2, 1, mono, MONO,
                              -1, 1, 0, nullptr),
              1);
    // Starting at bit 1 of 0xA0, the two pixels read are bits 0 and 1, so black comes before
    // white.
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
}

TEST(ImageCopy, UnsupportedPairsWriteNothing)
{
    const uint8_t src[64] = {5, 5, 5, 5};
    const uint32_t palette[256] = {};
    // The palette is a void pointer so that the 32-bit array and nullptr fit the same column; the
    // call casts it back to bytes.
    const struct {
        uint32_t src, dst;
        const void* palette;
        int result;
    } rows[] = {
        {HRDP_PIXEL_FORMAT_ABGR32, HRDP_PIXEL_FORMAT_XRGB32, nullptr, -1}, // a source with alpha
        {HRDP_PIXEL_FORMAT_ABGR32, HRDP_PIXEL_FORMAT_ABGR32, nullptr, -1},
        {INDEX8, INDEX8, nullptr, -1}, // no palette
        {INDEX8, HRDP_PIXEL_FORMAT_XRGB32, nullptr, -1},
        {INDEX8, RGB24, palette, -1},
        {RGB24, INDEX8, nullptr, -1},
        {HRDP_PIXEL_FORMAT_RGB565, RGB24, nullptr, -1},
        {HRDP_PIXEL_FORMAT_RGB555, INDEX8, nullptr, -1},
        {HRDP_PIXEL_FORMAT_XRGB32, INDEX8, nullptr, -1},
        {MONO, HRDP_PIXEL_FORMAT_RGB565, nullptr, -1},
        {NIBBLE4, HRDP_PIXEL_FORMAT_XRGB32, nullptr, -1},
        {0x0C010444, HRDP_PIXEL_FORMAT_XRGB32, nullptr, -1}, // 12 bits: no such source size
        // The packed sources write nothing for ABGR or flipped destinations, and say so with 1.
        {MONO, HRDP_PIXEL_FORMAT_XBGR32, nullptr, 1},
        {MONO, flipped(HRDP_PIXEL_FORMAT_XRGB32), nullptr, 1},
        {NIBBLE4, HRDP_PIXEL_FORMAT_XBGR32, palette, 1},
    };
    for (const auto& r : rows) {
        // A fresh buffer for each case keeps a stray write from being blamed on the next one. The
        // 2 x 2 rectangle needs at most 16 of the 64 bytes.
        std::vector<uint8_t> out(64, 0xEE);
        EXPECT_EQ(hrdp_image_copy(out.data(), r.dst, -1, 0, 0, 2, 2, src, r.src, -1, 0, 0,
                                  static_cast<const uint8_t*>(r.palette)),
                  r.result)
            << std::hex << r.src << " -> " << r.dst;
        // The whole buffer is compared, which matters most for the cases that return 1: their
        // result alone would look like a finished copy.
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE)) << std::hex << r.src << " -> " << r.dst;
    }
    // Sizes: a negative one is refused, a zero one writes nothing.
    std::vector<uint8_t> out(64, 0xEE);
    EXPECT_EQ(hrdp_image_copy(out.data(), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, -1, 2, src, HRDP_PIXEL_FORMAT_XRGB32, -1,
                              0, 0, nullptr),
              -1);
    EXPECT_EQ(hrdp_image_copy(out.data(), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, 0, 2, src, HRDP_PIXEL_FORMAT_XRGB32, -1,
                              0, 0, nullptr),
              1);
    EXPECT_EQ(hrdp_image_copy(out.data(), HRDP_PIXEL_FORMAT_XRGB32, -1, 0, 0, 2, 2, nullptr, HRDP_PIXEL_FORMAT_XRGB32,
                              -1, 0, 0, nullptr),
              -1);
    // One check covers the three calls above, since none of them may write.
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE));
}

// Counts from 1, so that 0 in a zeroed destination can only mean a pixel that was not written.
std::vector<uint32_t> numbered(size_t n)
{
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint32_t(i + 1);
    return v;
}

TEST(ImageCopy, FlipsAndPositions)
{
    // 4 x 3 source, a 2 x 2 rectangle from (1, 1) to (2, 0) of a 4 x 2 destination, steps in bytes.
    std::vector<uint32_t> src = numbered(12);
    // Source row 1 holds 5 to 8 and row 2 holds 9 to 12, so the rectangle picks 6, 7 and 10, 11. A
    // flip on one side swaps these two pairs, and a flip on both sides leaves them in order.
    const struct {
        uint32_t srcFormat, dstFormat;
        std::vector<uint32_t> expected;
    } rows[] = {
        {HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_XRGB32, {0, 0, 6, 7, 0, 0, 10, 11}},
        {HRDP_PIXEL_FORMAT_XRGB32, flipped(HRDP_PIXEL_FORMAT_XRGB32), {0, 0, 10, 11, 0, 0, 6, 7}},
        {flipped(HRDP_PIXEL_FORMAT_XRGB32), HRDP_PIXEL_FORMAT_XRGB32, {0, 0, 10, 11, 0, 0, 6, 7}},
        {flipped(HRDP_PIXEL_FORMAT_XRGB32), flipped(HRDP_PIXEL_FORMAT_XRGB32), {0, 0, 6, 7, 0, 0, 10, 11}},
        // Depth 24 into depth 32 ignores the flip.
        {HRDP_PIXEL_FORMAT_XRGB32, flipped(ARGB32), {0, 0, 6, 7, 0, 0, 10, 11}},
    };
    for (const auto& r : rows) {
        std::vector<uint32_t> dst(8, 0);
        // The step of 16 is four pixels of 4 bytes for both images. It has to be explicit, as a
        // negative step would stand for the rectangle's 2 pixels, or 8 bytes.
        ASSERT_EQ(hrdp_image_copy(reinterpret_cast<uint8_t*>(dst.data()), r.dstFormat, 16, 2, 0, 2, 2,
                                  reinterpret_cast<const uint8_t*>(src.data()), r.srcFormat, 16, 1, 1, nullptr),
                  1);
        EXPECT_EQ(dst, r.expected) << std::hex << r.srcFormat << " -> " << r.dstFormat;
    }
}

// A move must give what a copy through a separate buffer gives.
TEST(ImageCopy, MoveMatchesACopyThroughATemporaryBuffer)
{
    const int w = 8, h = 8, step = w * 4;
    // The cases cover both row orders and both directions within a row. Moving one row down needs
    // the bottom row first; the sideways and left cases overlap inside each row; the diagonal one
    // has no overlap at all.
    const struct {
        const char* name;
        int xSrc, ySrc, xDst, yDst, width, height;
    } moves[] = {
        {"one row down", 1, 1, 1, 2, 5, 4},  {"one row up", 2, 3, 2, 2, 4, 5}, {"sideways", 0, 2, 2, 2, 5, 3},
        {"left in one row", 3, 4, 1, 4, 5, 1}, {"diagonal apart", 0, 0, 4, 4, 3, 3},
    };
    for (const auto& m : moves) {
        std::vector<uint32_t> image = numbered(size_t(w * h));
        // Starts as a full copy of the image, so pixels outside the destination rectangle must
        // also come through unchanged.
        std::vector<uint32_t> expected = image;
        std::vector<uint32_t> temp(size_t(m.width * m.height));
        // The rectangle is read completely before anything is written to expected, which makes
        // this reference independent of row order.
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) temp[size_t(y * m.width + x)] = image[size_t((m.ySrc + y) * w + m.xSrc + x)];
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) expected[size_t((m.yDst + y) * w + m.xDst + x)] = temp[size_t(y * m.width + x)];
        EXPECT_EQ(hrdp_image_move(reinterpret_cast<uint8_t*>(image.data()), HRDP_PIXEL_FORMAT_XRGB32, step, m.xDst,
                                  m.yDst, m.width, m.height, m.xSrc, m.ySrc),
                  1);
        EXPECT_EQ(image, expected) << m.name;
    }
    std::vector<uint8_t> packed(8, 1);
    // One-bit pixels have no whole byte to move, so the format alone leads to -1 here.
    EXPECT_EQ(hrdp_image_move(packed.data(), MONO, 1, 1, 0, 2, 1, 0, 0), -1);
}

TEST(ImageCopy, FillOnlyFourByteFormats)
{
    std::vector<uint32_t> image(4 * 3, 7);
    // The rectangle covers columns 1 and 2 of rows 1 and 2, which are elements 5, 6, 9 and 10 of
    // the flat image.
    EXPECT_EQ(hrdp_image_fill(reinterpret_cast<uint8_t*>(image.data()), HRDP_PIXEL_FORMAT_XBGR32, 16, 1, 1, 2, 2,
                              0xCAFEBABE),
              0);
    const uint32_t C = 0xCAFEBABE;
    EXPECT_EQ(image, (std::vector<uint32_t>{7, 7, 7, 7, 7, C, C, 7, 7, C, C, 7}));
    std::vector<uint32_t> before = image;
    // The fill returns 0 here too, so only the unchanged image proves that a 2-byte format is left
    // alone. Colour 0 differs from every pixel present and would show.
    EXPECT_EQ(hrdp_image_fill(reinterpret_cast<uint8_t*>(image.data()), HRDP_PIXEL_FORMAT_RGB565, 16, 0, 0, 4, 3, 0),
              0);
    EXPECT_EQ(image, before);
}

// Rows on and off a word boundary (a buffer start of every offset, an odd row step) get the same
// bytes.
TEST(ImageCopy, FillGivesTheSameBytesAtEveryAlignment)
{
    const uint32_t colour = 0x11223344;
    // Whatever the alignment of the vector's memory, four consecutive offsets put each row on
    // every remainder modulo 4 once, so both the wide fill and the pixel loop run.
    for (size_t offset = 0; offset < 4; offset++) {
        // Room for the largest offset plus four rows of 13 bytes. The second vector copies the
        // first, which is already built at that point of the declaration.
        std::vector<uint8_t> bytes(4 + 13 * 4, 0xEE), expected(bytes);
        for (int y = 1; y < 4; y++)
            for (int x = 0; x < 2; x++)
                std::memcpy(&expected[offset + size_t(y) * 13 + 4 + size_t(x) * 4], &colour, 4);
        // Each row fills 8 bytes, from byte 4 to byte 11 of its 13, so the comparison below also
        // guards the gaps between rows and the untouched row 0.
        EXPECT_EQ(hrdp_image_fill(bytes.data() + offset, HRDP_PIXEL_FORMAT_XRGB32, 13, 1, 1, 2, 3, colour),
                  0);
        EXPECT_EQ(bytes, expected) << "offset " << offset;
    }
}

} // namespace
