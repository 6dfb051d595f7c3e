// RRE and CoRRE, which differ only in the size of their sub-rectangle fields.

#include "Engine/RFB/Decoders/RFBDecoderRRE.h"

#include "Engine/RFB/Decoders/DecoderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::DecoderFixture;
using Bytes = std::vector<uint8_t>;

// Each test body runs once per row of this table: encoding is the number handed to the fixture,
// and compact tells addSubrect() to write one byte per coordinate instead of two.
struct Family {
    const char* name;
    int32_t encoding;
    bool compact;
};
const Family kFamilies[] = {{"RRE", 2, false}, {"CoRRE", 4, true}};

// Lays a 32-bit pixel out little-endian, so 0x01020304 becomes 04 03 02 01.
Bytes px32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// The count goes out big-endian, unlike the pixels. The background is appended as given, so its
// length sets the pixel size: header(2, {0x00, 0xF8}) gives 00 00 00 02 00 F8.
Bytes header(uint32_t count, const Bytes& background)
{
    Bytes out{static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
              static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    out.insert(out.end(), background.begin(), background.end());
    return out;
}

// Appends one sub-rectangle: the pixel, then x, y, w and h. The compact form keeps only the low
// byte, so a caller must stay at 255 or below; 300 would go out as 44.
void addSubrect(Bytes& out, const Family& family, const Bytes& pixel, uint16_t x, uint16_t y, uint16_t w,
                uint16_t h)
{
    out.insert(out.end(), pixel.begin(), pixel.end());
    for (uint16_t v : {x, y, w, h}) {
        if (!family.compact) out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
}

TEST(RFBDecoderRRE, CountZeroOnlyFillsTheBackground)
{
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        Bytes stream = header(0, px32(0x01020304));
        // One byte beyond the rectangle's data; remaining() must still count it, which shows that
        // the decoder stops exactly at the end.
        stream.push_back(0xA5);
        DecoderFixture f(family.encoding, kYBitmapFormatBGRA32, 8, 8, stream);
        // The rectangle covers columns 1 to 3 and rows 1 to 2, so (3, 2) is its last pixel and (4,
        // 2) lies just outside, where the fixture's 0xEEEEEEEE must survive.
        EXPECT_EQ(f.decode(32, {1, 1, 3, 2}), kYResultOK);
        EXPECT_EQ(f.pixel(1, 1), 0x01020304u);
        EXPECT_EQ(f.pixel(3, 2), 0x01020304u);
        EXPECT_EQ(f.pixel(4, 2), 0xEEEEEEEEu);
        EXPECT_EQ(f.remaining(), 1u);
    }
}

TEST(RFBDecoderRRE, SubrectanglesInEachPixelSize)
{
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        // The 16-bit pixels are little-endian: 00 F8 is 0xF800. The first sub-rectangle covers (1,
        // 0) and (2, 0), the second (0, 1) and (0, 2), which leaves (2, 2) as background.
        Bytes s16 = header(2, {0x00, 0xF8});
        addSubrect(s16, family, {0x1F, 0x00}, 1, 0, 2, 1);
        addSubrect(s16, family, {0xE0, 0x07}, 0, 1, 1, 2);
        DecoderFixture f16(family.encoding, kYBitmapFormatRGB565, 4, 4, s16);
        EXPECT_EQ(f16.decode(16, {0, 0, 3, 3}), kYResultOK);
        EXPECT_EQ(f16.pixel(0, 0), 0xF800u);
        EXPECT_EQ(f16.pixel(2, 0), 0x001Fu);
        EXPECT_EQ(f16.pixel(0, 2), 0x07E0u);
        EXPECT_EQ(f16.pixel(2, 2), 0xF800u);
        EXPECT_EQ(f16.remaining(), 0u);

        // One-byte pixels keep red in the low three bits and blue in the top two: 0x07 becomes red
        // 0xE0 and 0xC0 becomes blue 0xC0, each with opaque alpha.
        Bytes s8 = header(1, {0x07});
        addSubrect(s8, family, {0xC0}, 1, 1, 1, 1);
        DecoderFixture f8(family.encoding, kYBitmapFormatRGBA32, 4, 4, s8);
        EXPECT_EQ(f8.decode(8, {0, 0, 3, 3}), kYResultOK);
        EXPECT_EQ(f8.pixel(0, 0), 0xFF0000E0u);
        EXPECT_EQ(f8.pixel(1, 1), 0xFFC00000u);
    }
}

TEST(RFBDecoderRRE, CoRRECoordinatesAreSingleBytes)
{
    Family family = kFamilies[1];
    Bytes stream = header(1, px32(1));
    addSubrect(stream, family, px32(2), 255, 1, 1, 1);
    DecoderFixture f(4, kYBitmapFormatRGBA32, 300, 2, stream);
    // Sub-rectangle positions count from the rectangle's corner: 10 + 255 is column 265, which a
    // single byte could not name as a framebuffer position.
    EXPECT_EQ(f.decode(32, {10, 0, 256, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(265, 1), 2u);
    EXPECT_EQ(f.pixel(264, 1), 1u);
    EXPECT_EQ(f.remaining(), 0u);
}

TEST(RFBDecoderRRE, BadInput)
{
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        // Sub-rectangles reaching out of the rectangle (and the framebuffer) are cut to both.
        {
            Bytes stream = header(1, px32(1));
            addSubrect(stream, family, px32(2), 2, 2, 200, 200);
            DecoderFixture f(family.encoding, kYBitmapFormatRGBA32, 8, 8, stream);
            // The rectangle starts at (4, 4), so the sub-rectangle at offset (2, 2) begins at (6,
            // 6) and (5, 5) keeps the background.
            EXPECT_EQ(f.decode(32, {4, 4, 6, 6}), kYResultOK);
            EXPECT_EQ(f.pixel(6, 6), 2u);
            EXPECT_EQ(f.pixel(7, 7), 2u);
            EXPECT_EQ(f.pixel(5, 5), 1u);
            EXPECT_EQ(f.pixel(3, 3), 0xEEEEEEEEu);
        }
        // A count of 0xFFFFFFFF claims nothing by the count: the stream simply runs out.
        {
            // Only ten sub-rectangles follow, all on pixel (0, 0), so the decoder fails at the
            // eleventh.
            Bytes stream = header(0xFFFFFFFF, px32(1));
            for (int i = 0; i < 10; ++i)
                addSubrect(stream, family, px32(2), 0, 0, 1, 1);
            DecoderFixture f(family.encoding, kYBitmapFormatRGBA32, 8, 8, stream);
            EXPECT_EQ(f.decode(32, {0, 0, 8, 8}), kYResultEOF);
            EXPECT_LE(f.source->bufferCapacity(), 64u * 1024);
            EXPECT_EQ(f.pixel(7, 7), 1u); // the background stays
        }
        // Ending inside the header.
        {
            // The count is complete but only one of the four background bytes follows, so nothing
            // may be drawn yet.
            DecoderFixture f(family.encoding, kYBitmapFormatRGBA32, 8, 8, {0, 0, 0, 1, 5});
            EXPECT_EQ(f.decode(32, {0, 0, 8, 8}), kYResultEOF);
            EXPECT_EQ(f.pixel(0, 0), 0xEEEEEEEEu);
        }
    }
}

} // namespace
