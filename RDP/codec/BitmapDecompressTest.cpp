// Interleaved RLE against streams of a Python encoder written from the protocol's order table
// (Tests/RDPCodec/rle_bitmap.py), the streams that must be refused, and the 32-bit planar path.

#include "RDP/codec/BitmapDecompress.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;

int bytesOf(int bpp)
{
    return bpp == 8 ? 1 : bpp == 24 ? 3 : bpp == 32 ? 4 : 2;
}

TEST(InterleavedRle, DecodesThePythonEncodersStreamsIntoThePixelsItPredicts)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/rle_bitmap.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script, {}));
    int cases = 0;
    for (std::string line; std::getline(lines, line); cases++) {
        std::istringstream f(line);
        std::string name, stream, pixels;
        int bpp, width, height;
        f >> name >> bpp >> width >> height >> stream >> pixels;
        std::vector<uint8_t> src = fromHex(stream);
        // Prefilled, so that a pixel the decoder leaves alone shows (the model leaves it 0).
        std::vector<uint8_t> dst(size_t(width) * height * bytesOf(bpp), 0xAA);
        ASSERT_TRUE(bitmap_decompress(src.data(), dst.data(), width, height, uint32_t(src.size()), bpp, bpp, false))
            << name << " at " << bpp;
        EXPECT_EQ(hex(dst.data(), dst.size()), pixels) << name << " at " << bpp;
    }
    EXPECT_EQ(cases, 44) << "the encoder's cases did not all run";
}

struct BadStream {
    const char* name;
    std::vector<uint8_t> bytes;
};

// The decoder writes straight into the bitmap, so a refused stream may leave some of it written
// (the caller drops the bitmap), but never a byte past it.
TEST(InterleavedRle, RefusesCutStreamsOverrunsAndUnknownOrdersWritingNothingPastTheBitmap)
{
    std::vector<BadStream> cases = {
        {"colour image cut", {0x84, 1, 2, 3, 4, 5, 6}},
        {"colour run without its pixel", {0x65}},
        {"length byte missing", {0x60}},
        {"MEGA_MEGA length cut", {0xF3, 0x01}},
        {"set-foreground run without its colour", {0xC3, 0x01}},
        {"bitmask byte missing", {0x40, 0x09, 0xFF}},
        {"dithered run with one pixel", {0xE2, 0x11, 0x22}},
        {"colour run past width x height", {0x60, 0xFF, 0x12, 0x34}},
        {"background run past the end", {0xF0, 0x11, 0x00}},
        {"white after the last pixel", {0xF3, 0x10, 0x00, 0x77, 0x77, 0xFD}},
    };
    for (uint8_t b = 0xA0; b <= 0xBF; b++) cases.push_back({"unknown order", {0x61, 0x12, 0x34, b}});
    for (uint8_t b : {0xF5, 0xFB, 0xFC, 0xFF}) cases.push_back({"unknown order", {b, 0x01, 0x00}});
    for (const BadStream& c : cases) {
        const size_t bitmap = 4 * 4 * 2;
        std::vector<uint8_t> dst(bitmap + 64, 0xAA);
        EXPECT_FALSE(bitmap_decompress(c.bytes.data(), dst.data(), 4, 4, uint32_t(c.bytes.size()), 16, 16, false))
            << c.name << " " << hex(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(dst.begin() + bitmap, dst.end()), std::vector<uint8_t>(64, 0xAA))
            << c.name << ": written past the bitmap";
    }
}

TEST(InterleavedRle, UnwrittenPixelsOfAShortStreamAreZeroAndDepthsMustAgree)
{
    // One colour run of 3 pixels into a 4 x 2 bitmap: the stream's first row is the bottom row.
    std::vector<uint8_t> src = {0x63, 0x42};
    std::vector<uint8_t> dst(8, 0xAA);
    ASSERT_TRUE(bitmap_decompress(src.data(), dst.data(), 4, 2, 2, 8, 8, false));
    EXPECT_EQ(dst, (std::vector<uint8_t>{0, 0, 0, 0, 0x42, 0x42, 0x42, 0}));
    EXPECT_FALSE(bitmap_decompress(src.data(), dst.data(), 4, 2, 2, 8, 16, false));
    EXPECT_FALSE(bitmap_decompress(src.data(), dst.data(), 4, 2, 2, 4, 4, false));
    EXPECT_FALSE(bitmap_decompress(src.data(), dst.data(), 0x10000, 0x10000, 2, 8, 8, false));
    EXPECT_FALSE(jpeg_decompress(src.data(), dst.data(), 4, 2, 2, 8));
}

// A 32-bit planar stream by hand: 3 x 2 pixels, raw planes.
std::vector<uint8_t> rawPlanar(bool alpha)
{
    std::vector<uint8_t> s = {uint8_t(alpha ? 0x00 : 0x20)};
    if (alpha) s.insert(s.end(), {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    s.insert(s.end(), {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}); // red
    s.insert(s.end(), {0x20, 0x21, 0x22, 0x23, 0x24, 0x25}); // green
    s.insert(s.end(), {0x30, 0x31, 0x32, 0x33, 0x34, 0x35}); // blue
    s.push_back(0);                                          // pad
    return s;
}

TEST(BitmapDecompress32, RawPlanesGoBottomUpWithRedFirstPlacement)
{
    std::vector<uint8_t> s = rawPlanar(true);
    std::vector<uint8_t> dst(3 * 2 * 4, 0x55);
    ASSERT_TRUE(bitmap_decompress(s.data(), dst.data(), 3, 2, uint32_t(s.size()), 32, 32, false));
    // The stream's first row (pixels 0..2) is the bitmap's bottom row; bytes B, G, R, A.
    EXPECT_EQ(hex(dst.data(), dst.size()), "332313a3342414a4352515a5302010a0312111a1322212a2");
    ASSERT_TRUE(bitmap_decompress(s.data(), dst.data(), 3, 2, uint32_t(s.size()), 32, 32, true));
    EXPECT_EQ(hex(dst.data(), dst.size()), "132333a3142434a4152535a5102030a0112131a1122232a2");

    std::vector<uint8_t> noAlpha = rawPlanar(false);
    ASSERT_EQ(noAlpha.size(), 2u + 3 * 3 * 2);
    std::fill(dst.begin(), dst.end(), 0x55);
    ASSERT_TRUE(bitmap_decompress(noAlpha.data(), dst.data(), 3, 2, uint32_t(noAlpha.size()), 32, 32, false));
    EXPECT_EQ(hex(dst.data(), dst.size()), "332313553424145535251555302010553121115532221255");
}

TEST(BitmapDecompress32, ColourLossIsRefusedWithItsLogLineAndSizesMustAgree)
{
    halvane::test::LogCapture log;
    std::vector<uint8_t> dst(3 * 2 * 4, 0x55);
    std::vector<uint8_t> s = rawPlanar(false);
    s[0] |= 0x01;
    EXPECT_FALSE(bitmap_decompress(s.data(), dst.data(), 3, 2, uint32_t(s.size()), 32, 32, false));
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x55));
    EXPECT_TRUE(log.contains("hrdpbitmap", kYLogLevelDebug, "non RGBA, failing"));

    std::vector<uint8_t> longer = rawPlanar(false);
    longer.push_back(0);
    EXPECT_FALSE(bitmap_decompress(longer.data(), dst.data(), 3, 2, uint32_t(longer.size()), 32, 32, false));
    std::vector<uint8_t> shorter = rawPlanar(false);
    EXPECT_FALSE(bitmap_decompress(shorter.data(), dst.data(), 3, 2, uint32_t(shorter.size() - 2), 32, 32, false));
    // An RLE plane whose row runs past the width.
    std::vector<uint8_t> rle = {0x30, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_FALSE(bitmap_decompress(rle.data(), dst.data(), 3, 2, uint32_t(rle.size()), 32, 32, false));
}

} // namespace
