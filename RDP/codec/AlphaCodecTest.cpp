// The alpha codec against bitmaps built by hand from the graphics pipeline's description: raw
// rows, runs across rows with each length form, and the bitmaps to refuse, each leaving the plane
// as it was.

#include "RDP/codec/AlphaCodec.h"
#include "RDP/codec/ImageCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A surface 16 pixels wide (step 64), 50 rows; its plane starts filled with 0x11.
constexpr unsigned kAlphaTestStep = 64, kAlphaTestRows = 50;

// One byte per pixel: a row takes 64 / 4 = 16 bytes and the plane 800, so at(5, 40) reads
// bytes[645].
struct AlphaPlane {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kAlphaTestStep / 4 * kAlphaTestRows, 0x11);
    uint8_t at(unsigned x, unsigned y) const { return bytes[y * (kAlphaTestStep / 4) + x]; }
};

// The step passed on is the 64 bytes of a 32-bit surface row, although a plane row is a quarter of
// that. The bitmap is taken by value so that tests can pass brace lists.
int decodeAlpha(std::vector<uint8_t> bitmap, AlphaPlane& plane, unsigned x, unsigned y, unsigned w,
                unsigned h, unsigned format = HRDP_PIXEL_FORMAT_XRGB32)
{
    return alpha_decompress(bitmap.data(), unsigned(bitmap.size()), plane.bytes.data(), x, y, w, h,
                            kAlphaTestStep, format);
}

TEST(AlphaCodec, RawRowsLandAtTheRectangle)
{
    // Signature 0x4C 0x41, then 16 bits of zero: the pixels follow raw.
    std::vector<uint8_t> bitmap = {0x4C, 0x41, 0x00, 0x00};
    // Six bytes, 0xA0 to 0xA5, three to a row with no padding between rows, so 0xA3 opens the
    // second row.
    for (int i = 0; i < 3 * 2; i++)
        bitmap.push_back(uint8_t(0xA0 + i));
    AlphaPlane plane;
    ASSERT_EQ(decodeAlpha(bitmap, plane, 5, 40, 3, 2), 1);
    EXPECT_EQ(plane.at(5, 40), 0xA0);
    EXPECT_EQ(plane.at(7, 40), 0xA2);
    EXPECT_EQ(plane.at(5, 41), 0xA3);
    EXPECT_EQ(plane.at(7, 41), 0xA5);
    // The neighbours to the left, to the right and below keep the fill.
    EXPECT_EQ(plane.at(4, 40), 0x11);
    EXPECT_EQ(plane.at(8, 41), 0x11);
    EXPECT_EQ(plane.at(5, 42), 0x11);
}

TEST(AlphaCodec, RunsFillAcrossRowsInEachLengthForm)
{
    // 0x80 for 300 pixels (the 16-bit form), 0x40 for 3 (one byte), 0x20 for 1 (the 32-bit form).
    std::vector<uint8_t> bitmap = {0x4C, 0x41, 0x01, 0x00, 0x80, 0xFF, 0x2C, 0x01, 0x40,
                                   0x03, 0x20, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};
    AlphaPlane plane;
    // The rectangle holds 10 × 31 = 310 pixels and the runs cover 304, so runs that stop early
    // still count as success.
    ASSERT_EQ(decodeAlpha(bitmap, plane, 2, 1, 10, 31), 1);
    // Row 30 of the rectangle: pixel 300 is its first.
    EXPECT_EQ(plane.at(2, 1), 0x80);
    EXPECT_EQ(plane.at(11, 1), 0x80);
    // Pixel 299, the last of the long run.
    EXPECT_EQ(plane.at(11, 30), 0x80);
    EXPECT_EQ(plane.at(2, 31), 0x40);
    EXPECT_EQ(plane.at(4, 31), 0x40);
    EXPECT_EQ(plane.at(5, 31), 0x20);
    // Pixel 304, the first that no run reaches.
    EXPECT_EQ(plane.at(6, 31), 0x11);
    EXPECT_EQ(plane.at(1, 1), 0x11);
    EXPECT_EQ(plane.at(12, 1), 0x11);
    // Counting over the whole plane also catches stray writes that the single checks miss: 300 + 3
    // + 1 = 304.
    int touched = 0;
    for (uint8_t b : plane.bytes)
        touched += b != 0x11;
    EXPECT_EQ(touched, 304);
}

TEST(AlphaCodec, ShortCompressedBitmapChangesNothing)
{
    AlphaPlane plane;
    // A header that announces compression with no run after it succeeds and writes nothing.
    EXPECT_EQ(decodeAlpha({0x4C, 0x41, 0x01, 0x00}, plane, 0, 0, 4, 4), 1);
    EXPECT_EQ(plane.bytes, AlphaPlane().bytes);
}

TEST(AlphaCodec, RefusedBitmapsLeaveThePlane)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bitmap;
        unsigned width, height, format;
    };
    // A 2 × 2 rectangle needs exactly four raw bytes. In "run past the rectangle" the first run of
    // 3 fits and the next 2 make 5, yet even the first must not reach the plane. The last case
    // fails on its width alone: 17 pixels against 16 in a row.
    const std::vector<Case> cases = {
        {"16-bit format", {0x4C, 0x41, 0x00, 0x00, 1, 2, 3, 4}, 2, 2, HRDP_PIXEL_FORMAT_RGB565},
        {"wrong signature", {0x41, 0x4C, 0x00, 0x00, 1, 2, 3, 4}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"no compressed flag", {0x4C, 0x41}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"raw one byte short", {0x4C, 0x41, 0x00, 0x00, 1, 2, 3}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"raw one byte over", {0x4C, 0x41, 0x00, 0x00, 1, 2, 3, 4, 5}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"run past the rectangle",
         {0x4C, 0x41, 0x01, 0x00, 0x80, 3, 0x90, 2},
         2,
         2,
         HRDP_PIXEL_FORMAT_XRGB32},
        {"run length missing", {0x4C, 0x41, 0x01, 0x00, 0x80, 2, 0x90}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"16-bit length cut", {0x4C, 0x41, 0x01, 0x00, 0x80, 0xFF, 0x01}, 2, 2, HRDP_PIXEL_FORMAT_XRGB32},
        {"32-bit length cut",
         {0x4C, 0x41, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 1, 0},
         2,
         2,
         HRDP_PIXEL_FORMAT_XRGB32},
        {"wider than a plane row", {0x4C, 0x41, 0x01, 0x00, 0x80, 1}, 17, 1, HRDP_PIXEL_FORMAT_XRGB32},
    };
    for (const Case& c : cases) {
        // A fresh plane for each case, so that a stray write is blamed on the right one.
        AlphaPlane plane;
        EXPECT_EQ(decodeAlpha(c.bitmap, plane, 0, 0, c.width, c.height, c.format), -1) << c.what;
        EXPECT_EQ(plane.bytes, AlphaPlane().bytes) << c.what;
    }
}

} // namespace
