#include "Engine/RFB/Decoders/RFBDecoderZRLE.h"

#include "Engine/RFB/Decoders/CompressedDecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::Bytes;
using halvane::test::CountingLayer;
using halvane::test::DecoderFixture;
using halvane::test::pythonStream;

// cp(v): a 3-byte CPIXEL (32 bits per pixel); cp16(v): a 2-byte one; rect(data): one rectangle.
const std::string kZRLE = R"(
def cp(v): return struct.pack("<I", v)[:3]
def cp16(v): return struct.pack("<H", v)
def rect(data): zlen("zrle", data)
)";

TEST(RFBDecoderZRLE, SixtyFiveByOneHasTwoTilesOfThreeBytePixels)
{
    HALVANE_REQUIRE_TOOL("python3");
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([0]) + b"".join(cp(0x010203 + i) for i in range(64)) + bytes([1]) + cp(0xAABBCC))
rect(bytes([1]) + cp(0x123456))
)");
    DecoderFixture f(16, kYBitmapFormatRGBA32, 70, 4, stream);
    ASSERT_EQ(f.decode(32, {1, 0, 65, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(1, 0), 0xFF010203u);
    EXPECT_EQ(f.pixel(64, 0), 0xFF010203u + 63);
    EXPECT_EQ(f.pixel(65, 0), 0xFFAABBCCu);
    EXPECT_EQ(f.pixel(66, 0), 0xEEEEEEEEu);
    // The second rectangle continues the stream.
    ASSERT_EQ(f.decode(32, {0, 2, 3, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(2, 3), 0xFF123456u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZRLE, PackedPaletteRowsStartOnAByte)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Two colours, width 10: 2 bytes a row, the last 6 bits of each row unused (set here).
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([2]) + cp(0x111111) + cp(0x222222) + bytes([0b10000001, 0b01111111, 0b01000000, 0b10111111]))
)");
    DecoderFixture f(16, kYBitmapFormatRGBA32, 12, 2, stream);
    ASSERT_EQ(f.decode(32, {0, 0, 10, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xFF222222u);
    EXPECT_EQ(f.pixel(1, 0), 0xFF111111u);
    EXPECT_EQ(f.pixel(7, 0), 0xFF222222u);
    EXPECT_EQ(f.pixel(8, 0), 0xFF111111u);
    EXPECT_EQ(f.pixel(9, 0), 0xFF222222u);
    EXPECT_EQ(f.pixel(1, 1), 0xFF222222u);
    EXPECT_EQ(f.pixel(8, 1), 0xFF222222u);
    EXPECT_EQ(f.pixel(9, 1), 0xFF111111u);
    EXPECT_EQ(f.pixel(10, 0), 0xEEEEEEEEu);
}

TEST(RFBDecoderZRLE, RunsAddUpAndStopAtTheTileEnd)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 32 x 16 at 16 bits: a run of 255, 255, 0 (511 pixels), then one pixel. Then a 65 x 1
    // rectangle whose first run (300) is longer than its 64 x 1 tile.
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([128]) + cp16(0x1111) + bytes([255, 255, 0]) + cp16(0x2222) + bytes([0]))
rect(bytes([128]) + cp16(0x3333) + bytes([255, 44]) + bytes([1]) + cp16(0x4444))
)");
    DecoderFixture f(16, kYBitmapFormatRGB565, 70, 20, stream);
    ASSERT_EQ(f.decode(16, {0, 0, 32, 16}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x1111u);
    EXPECT_EQ(f.pixel(30, 15), 0x1111u);
    EXPECT_EQ(f.pixel(31, 15), 0x2222u);
    ASSERT_EQ(f.decode(16, {0, 17, 65, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(63, 17), 0x3333u);
    EXPECT_EQ(f.pixel(64, 17), 0x4444u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderZRLE, EightBitPalettesKeepTheirColours)
{
    HALVANE_REQUIRE_TOOL("python3");
    // BGR233 palette colours (red 0x07, blue 0xC0) on a BGRA32 and an RGB565 bitmap.
    const std::string script = kZRLE + R"(
rect(bytes([130, 0x07, 0xC0, 0x80, 1, 1]))
)";
    DecoderFixture wide(16, kYBitmapFormatBGRA32, 4, 1, pythonStream(script));
    ASSERT_EQ(wide.decode(8, {0, 0, 3, 1}), kYResultOK);
    EXPECT_EQ(wide.pixel(0, 0), 0xFFE00000u);
    EXPECT_EQ(wide.pixel(1, 0), 0xFFE00000u);
    EXPECT_EQ(wide.pixel(2, 0), 0xFF0000C0u);
    DecoderFixture narrow(16, kYBitmapFormatRGB565, 4, 1, pythonStream(script));
    ASSERT_EQ(narrow.decode(8, {0, 0, 3, 1}), kYResultOK);
    EXPECT_EQ(narrow.pixel(0, 0), YPixelBGR233To565(0x07));
    EXPECT_EQ(narrow.pixel(2, 0), YPixelBGR233To565(0xC0));
}

TEST(RFBDecoderZRLE, PaletteColoursComeBackUnchangedOn555)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Palette run-length with two RGB555 colours: a run of 3 of the first, one of the second.
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([130]) + cp16(0x7C1F) + cp16(0x0421) + bytes([128, 2, 1]))
)");
    DecoderFixture f(16, kYBitmapFormatRGB555, 8, 2, stream);
    ASSERT_EQ(f.decode(16, {0, 0, 4, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0x7C1Fu);
    EXPECT_EQ(f.pixel(2, 0), 0x7C1Fu);
    EXPECT_EQ(f.pixel(3, 0), 0x0421u);
}

TEST(RFBDecoderZRLE, SmallRectangleWithALargePaletteDecodes)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 1 x 1 with 16 colours: 50 inflated bytes for a 4-byte picture.
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([16]) + b"".join(cp(0x100000 * i + 7) for i in range(16)) + bytes([0xB0]))
rect(bytes([1]) + cp(0x55))
)");
    DecoderFixture f(16, kYBitmapFormatRGBA32, 4, 4, stream);
    ASSERT_EQ(f.decode(32, {0, 0, 1, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(0, 0), 0xFFB00007u);
    ASSERT_EQ(f.decode(32, {1, 1, 1, 1}), kYResultOK);
    EXPECT_EQ(f.pixel(1, 1), 0xFF000055u);
}

TEST(RFBDecoderZRLE, TilesHoldTheLayerLock)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Three tiles: solid, raw, then a palette tile (written straight into the 32-bit rows); then
    // a rectangle whose raw tile runs short.
    Bytes stream = pythonStream(kZRLE + R"(
rect(bytes([1]) + cp(0x10) + bytes([0]) + b"".join(cp(i) for i in range(64)) + bytes([2]) + cp(5) + cp(6) + bytes([0x80]))
rect(bytes([0]) + cp(1))
)");
    DecoderFixture f(16, kYBitmapFormatRGBA32, 130, 2, stream);
    auto counting = YMake<CountingLayer>(f.framebuffer.get());
    ASSERT_EQ(f.decoder->setup(f.source.get(), counting.get()), kYResultOK);
    ASSERT_EQ(f.decode(32, {0, 0, 129, 1}), kYResultOK);
    EXPECT_EQ(counting->locks, 3);
    EXPECT_EQ(counting->depth, 0);
    EXPECT_EQ(f.pixel(0, 0), 0xFF000010u);
    EXPECT_EQ(f.pixel(65, 0), 0xFF000001u);
    EXPECT_EQ(f.pixel(128, 0), 0xFF000006u);
    EXPECT_EQ(f.decode(32, {0, 1, 2, 1}), kYResultFBInvalidMessageFormat);
    EXPECT_EQ(counting->depth, 0);
}

TEST(RFBDecoderZRLE, DataThatDoesNotCoverTheTilesFails)
{
    HALVANE_REQUIRE_TOOL("python3");
    const char* scripts[] = {
        "rect(bytes([0]) + cp(1))",                       // raw tile short of pixels
        "rect(bytes([128]) + cp(1) + bytes([2]))",        // runs stop before the tile is covered
        "rect(bytes([129]) + cp(1) + bytes([128, 255]))", // run length cut inside
        "rect(bytes([5]) + cp(1))",                       // palette short
        "rect(b\"\")",                                    // no tile at all
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        DecoderFixture f(16, kYBitmapFormatRGBA32, 8, 8, pythonStream(kZRLE + script));
        EXPECT_EQ(f.decode(32, {0, 0, 4, 4}), kYResultFBInvalidMessageFormat);
    }
    DecoderFixture bad(16, kYBitmapFormatRGBA32, 8, 8, pythonStream(kZRLE + "u32(4); raw(b\"junk\")"));
    EXPECT_EQ(bad.decode(32, {0, 0, 4, 4}), kYResultZLibError);
}

} // namespace
