// CLRCONV: single colours, images between depths, flips, glyphs, patterns, icons and cursors.

#include "RDP/codec/ColorConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ClrconvDeleter {
    void operator()(CLRCONV* c) const { hrdp_clrconv_free(c); }
};
using Clrconv = std::unique_ptr<CLRCONV, ClrconvDeleter>;

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

Clrconv make(uint32_t flags)
{
    Clrconv c(hrdp_clrconv_new(flags));
    c->palette->entries[5] = PALETTE_ENTRY{0x10, 0x20, 0x30};
    return c;
}

std::vector<uint8_t> bytesOf(const uint8_t* p, size_t n)
{
    return std::vector<uint8_t>(p, p + n);
}

TEST(ColorConversion, FlagsAndPixels)
{
    Clrconv c = make(CLRCONV_ALPHA | CLRCONV_RGB555);
    EXPECT_EQ(c->alpha, 1);
    EXPECT_EQ(c->invert, 0);
    EXPECT_EQ(c->rgb555, 1);
    hrdp_clrconv_free(nullptr);

    // Pixels: 1-bit rows of whole bytes, 24 bits read first byte high.
    uint8_t mono[2 * 2] = {0x40, 0, 0x80, 0}; // width 10: two bytes a row
    EXPECT_EQ(hrdp_get_pixel(mono, 1, 0, 10, 2, 1), 1u);
    EXPECT_EQ(hrdp_get_pixel(mono, 0, 0, 10, 2, 1), 0u);
    EXPECT_EQ(hrdp_get_pixel(mono, 0, 1, 10, 2, 1), 1u);
    hrdp_set_pixel(mono, 9, 1, 10, 2, 1, 1);
    EXPECT_EQ(mono[3], 0x40);
    hrdp_set_pixel(mono, 0, 1, 10, 2, 1, 0);
    EXPECT_EQ(mono[2], 0);
    const uint8_t rgb[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    EXPECT_EQ(hrdp_get_pixel(rgb, 1, 0, 2, 1, 24), 0x445566u);
    EXPECT_EQ(hrdp_get_pixel(rgb, 0, 0, 3, 1, 16), 0x2211u);
    EXPECT_EQ(hrdp_get_pixel(rgb, 0, 0, 1, 1, 12), 0u);
    uint8_t words[8] = {};
    hrdp_set_pixel(words, 1, 0, 2, 1, 32, 0xAABBCCDD);
    EXPECT_EQ(hrdp_get_pixel(words, 1, 0, 2, 1, 32), 0xAABBCCDDu);
}

TEST(ColorConversion, SingleColours)
{
    Clrconv plain = make(0), alpha = make(CLRCONV_ALPHA), c555 = make(CLRCONV_RGB555);
    const struct {
        CLRCONV* c;
        uint32_t color;
        int src, dst;
        uint32_t expected;
    } rows[] = {
        {plain.get(), 0x7FFF, 15, 32, 0x00FFFFFF},   {alpha.get(), 0x7FFF, 15, 32, 0xFFFFFFFF},
        {plain.get(), 0xF800, 16, 32, 0x00FF0000},   {plain.get(), 0x07E0, 16, 24, 0x0000FF00},
        {plain.get(), 5, 8, 24, 0x00102030},         {plain.get(), 1, 1, 32, 0x00FFFFFF},
        {plain.get(), 0x00FF8040, 24, 16, 0xFC08},   {c555.get(), 0x00FF8040, 24, 16, 0x7E08},
        {plain.get(), 0x00FF8040, 24, 15, 0x7E08},   {plain.get(), 0x00010000, 24, 1, 1},
        {plain.get(), 0, 24, 1, 0},                  {alpha.get(), 0x80123456, 32, 32, 0x80123456},
        {plain.get(), 0x80123456, 32, 32, 0x00123456}, {plain.get(), 0x123456, 24, 12, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(hrdp_color_convert_rgb(r.color, r.src, r.dst, r.c), r.expected)
            << std::hex << r.color << " " << std::dec << r.src << "->" << r.dst;

    // Drawing-order colours come as 0x00RRGGBB; 24 and 32 hold red in the low byte.
    EXPECT_EQ(color_convert_to_rgb32(1, 1, plain.get()), 0xFFFFFFu);
    EXPECT_EQ(color_convert_to_rgb32(5, 8, plain.get()), 0x102030u);
    EXPECT_EQ(color_convert_to_rgb32(0x001F, 16, plain.get()), 0x0000FFu);
    EXPECT_EQ(color_convert_to_rgb32(0x7C00, 15, plain.get()), 0xFF0000u);
    EXPECT_EQ(color_convert_to_rgb32(0x00332211, 24, plain.get()), 0x112233u);
    EXPECT_EQ(color_convert_to_rgb32(0xAA332211, 32, plain.get()), 0x112233u);
    EXPECT_EQ(color_convert_to_rgb32(0x1234, 12, plain.get()), 0x1234u);
}

// One pixel of each supported pair, little-endian bytes out.
TEST(ColorConversion, ImagesOfEveryDepthPair)
{
    Clrconv plain = make(0), alpha = make(CLRCONV_ALPHA), invert = make(CLRCONV_INVERT),
            invertAlpha = make(CLRCONV_ALPHA | CLRCONV_INVERT), c555 = make(CLRCONV_RGB555),
            c555Invert = make(CLRCONV_RGB555 | CLRCONV_INVERT);
    const uint8_t index5[] = {5};
    const uint8_t all15[] = {0xFF, 0x7F};
    const uint8_t red16[] = {0x00, 0xF8};
    const uint8_t red15[] = {0x00, 0x7C};
    const uint8_t green15[] = {0xE0, 0x03}; // 5-bit green 0x1F
    const uint8_t bgr[] = {0x30, 0x20, 0x10};
    const uint8_t bgrx[] = {0x30, 0x20, 0x10, 0x40};
    const struct {
        CLRCONV* c;
        const uint8_t* src;
        int srcBpp, dstBpp;
        std::vector<uint8_t> expected;
    } rows[] = {
        {plain.get(), index5, 8, 8, {5}},
        {plain.get(), index5, 8, 16, {0x06, 0x11}},      // red 0x10 high: 00010 001000 00110
        {invert.get(), index5, 8, 16, {0x02, 0x31}},     // blue 0x30 high: 00110 001000 00010
        {c555.get(), index5, 8, 16, {0x86, 0x08}},       // 00010 00100 00110
        {plain.get(), index5, 8, 15, {0x86, 0x08}},
        {invert.get(), index5, 8, 15, {0x82, 0x18}},
        {plain.get(), index5, 8, 32, {0x10, 0x20, 0x30, 0}},
        {invertAlpha.get(), index5, 8, 32, {0x30, 0x20, 0x10, 0xFF}},
        {invert.get(), index5, 8, 32, {0x30, 0x20, 0x10, 0}},
        {plain.get(), all15, 15, 32, {0xFF, 0xFF, 0xFF, 0}},
        {alpha.get(), red15, 15, 32, {0, 0, 0xFF, 0xFF}},
        {invert.get(), red15, 15, 32, {0xFF, 0, 0, 0}},
        {plain.get(), green15, 15, 16, {0xE0, 0x07}},    // green's low bit copied from its top
        {invert.get(), red15, 15, 16, {0x1F, 0x00}},     // blue high: red lands low
        {c555.get(), red15, 15, 16, {0x00, 0x7C}},       // a copy
        {plain.get(), red15, 15, 15, {0x00, 0x7C}},
        {plain.get(), red16, 16, 32, {0, 0, 0xFF, 0}},   // only the top five bits: pure red
        {invert.get(), red16, 16, 32, {0xFF, 0, 0, 0}},
        {plain.get(), red16, 16, 24, {0, 0, 0xFF}},
        {invert.get(), red16, 16, 24, {0xFF, 0, 0}},
        {plain.get(), red16, 16, 16, {0x00, 0xF8}},
        {c555.get(), red16, 16, 16, {0x00, 0x7C}},
        {c555Invert.get(), red16, 16, 16, {0x1F, 0x00}},
        {plain.get(), bgr, 24, 32, {0x30, 0x20, 0x10, 0xFF}},
        {plain.get(), bgrx, 32, 32, {0x30, 0x20, 0x10, 0x40}},
        {alpha.get(), bgrx, 32, 32, {0x30, 0x20, 0x10, 0xFF}},
        {plain.get(), bgrx, 32, 24, {0x30, 0x20, 0x10}},
        {invert.get(), bgrx, 32, 24, {0x10, 0x20, 0x30}},
        {plain.get(), bgrx, 32, 16, {0x06, 0x11}},       // red 0x10 high, blue 0x30 low
        {invert.get(), bgrx, 32, 16, {0x02, 0x31}},
    };
    for (const auto& r : rows) {
        Buffer out(hrdp_image_convert(r.src, nullptr, 1, 1, r.srcBpp, r.dstBpp, r.c));
        ASSERT_NE(out, nullptr) << r.srcBpp << "->" << r.dstBpp;
        EXPECT_EQ(bytesOf(out.get(), r.expected.size()), r.expected) << r.srcBpp << "->" << r.dstBpp;
    }
    // A caller's buffer is written and handed back.
    uint8_t mine[4] = {};
    EXPECT_EQ(hrdp_image_convert(bgr, mine, 1, 1, 24, 32, plain.get()), mine);
    EXPECT_EQ(mine[3], 0xFF);
}

// A whole 8-bit image through a full palette, every index once and three more: each pixel as it
// comes out alone (the single-pixel conversions are checked above).
TEST(ColorConversion, AnImageThroughThePaletteEqualsItsPixelsConvertedOneByOne)
{
    constexpr int kWidth = 37, kHeight = 7; // 259 pixels: not a multiple of four
    std::vector<uint8_t> indexes(kWidth * kHeight);
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i * 7 + 3);
    for (uint32_t flags : {0u, unsigned(CLRCONV_INVERT), unsigned(CLRCONV_RGB555), unsigned(CLRCONV_ALPHA | CLRCONV_INVERT)}) {
        Clrconv c = make(flags);
        for (uint32_t i = 0; i < 256; ++i) c->palette->entries[i] = PALETTE_ENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(i * 37)};
        for (int bpp : {15, 16, 32}) {
            const size_t bytes = bpp == 32 ? 4 : 2;
            Buffer whole(hrdp_image_convert(indexes.data(), nullptr, kWidth, kHeight, 8, bpp, c.get()));
            ASSERT_NE(whole, nullptr);
            for (size_t i = 0; i < indexes.size(); ++i) {
                Buffer one(hrdp_image_convert(&indexes[i], nullptr, 1, 1, 8, bpp, c.get()));
                ASSERT_EQ(bytesOf(whole.get() + i * bytes, bytes), bytesOf(one.get(), bytes))
                    << "pixel " << i << ", " << bpp << " bits, flags " << flags;
            }
        }
    }
}

TEST(ColorConversion, UnsupportedPairsGiveNullAndWriteNothing)
{
    Clrconv c = make(0);
    const uint8_t src[16] = {1, 2, 3, 4};
    const int pairs[][2] = {{8, 24}, {15, 24}, {24, 24}, {24, 16}, {16, 15}, {1, 32}, {32, 8}, {12, 32}};
    for (const auto& p : pairs) {
        uint8_t dst[16] = {0xEE, 0xEE};
        EXPECT_EQ(hrdp_image_convert(src, dst, 2, 2, p[0], p[1], c.get()), nullptr) << p[0] << "->" << p[1];
        EXPECT_EQ(hrdp_image_convert(src, nullptr, 2, 2, p[0], p[1], c.get()), nullptr);
        EXPECT_EQ(dst[0], 0xEE);
    }
    EXPECT_EQ(hrdp_image_convert(src, nullptr, 0, 2, 32, 32, c.get()), nullptr);
}

TEST(ColorConversion, FlipsAndGlyphs)
{
    uint8_t rows[3 * 2] = {1, 2, 3, 4, 5, 6};
    hrdp_bitmap_flip(rows, rows, 2, 3);
    EXPECT_EQ(bytesOf(rows, 6), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    Buffer flipped(hrdp_image_flip(rows, nullptr, 1, 3, 16));
    EXPECT_EQ(bytesOf(flipped.get(), 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // Width 10: two bytes a row; bits 0 and 9 set in row 0, bit 8 in row 1.
    const uint8_t glyph[] = {0x80, 0x40, 0x00, 0x80};
    Buffer mask(hrdp_glyph_convert(10, 2, glyph));
    std::vector<uint8_t> expected(20, 0);
    expected[0] = expected[9] = expected[18] = 0xFF;
    EXPECT_EQ(bytesOf(mask.get(), 20), expected);
}

TEST(ColorConversion, MonochromePatterns)
{
    Clrconv alpha = make(CLRCONV_ALPHA), invert = make(CLRCONV_INVERT), plain = make(0);
    const uint8_t pattern[] = {0xA0, 0x01}; // 8 pixels a row: set bits are the background
    Buffer out(hrdp_mono_image_convert(pattern, 8, 2, 1, 32, 0x112233, 0x445566, alpha.get()));
    auto word = [&](int i) {
        uint32_t v;
        std::memcpy(&v, out.get() + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(word(0), 0xFF112233u);
    EXPECT_EQ(word(1), 0xFF445566u);
    EXPECT_EQ(word(2), 0xFF112233u);
    EXPECT_EQ(word(15), 0xFF112233u);
    EXPECT_EQ(word(8), 0xFF445566u);
    out.reset(hrdp_mono_image_convert(pattern, 8, 2, 1, 32, 0x112233, 0x445566, invert.get()));
    EXPECT_EQ(word(0), 0x00332211u);
    out.reset(hrdp_mono_image_convert(pattern, 8, 1, 1, 16, 0xFF0000, 0x0000FF, plain.get()));
    EXPECT_EQ(out.get()[1], 0xF8); // red high
    EXPECT_EQ(out.get()[2], 0x1F);
    // Other output depths give nothing (not the source, which the caller would free twice).
    EXPECT_EQ(hrdp_mono_image_convert(pattern, 8, 2, 1, 24, 0, 0, plain.get()), nullptr);
}

TEST(ColorConversion, IconsWithAndMask)
{
    Clrconv c = make(0);
    // 2 x 2 icon of 16 bits (read as 15), bottom row first: bottom red, top white.
    const uint8_t xorData[] = {0x00, 0x7C, 0x00, 0x7C, 0xFF, 0x7F, 0xFF, 0x7F};
    // AND mask rows of 4 bytes, bottom row first: the bottom-left pixel is masked (bit set).
    const uint8_t andMask[] = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
    uint8_t flippedInto[8] = {};
    Buffer icon(hrdp_icon_convert(xorData, flippedInto, andMask, 2, 2, 16, c.get()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(bytesOf(icon.get(), 16), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF}));
    // The caller's buffer holds the flipped XOR bitmap and stays the caller's (ASan sees any free).
    EXPECT_EQ(bytesOf(flippedInto, 4), (std::vector<uint8_t>{0xFF, 0x7F, 0xFF, 0x7F}));
    Buffer own(hrdp_icon_convert(xorData, nullptr, andMask, 2, 2, 16, c.get()));
    EXPECT_EQ(bytesOf(own.get(), 16), bytesOf(icon.get(), 16));
}

TEST(ColorConversion, CursorsInvertAndTurnTransparent)
{
    Clrconv c = make(CLRCONV_ALPHA);
    // 2 x 2 white 1-bit cursor with every AND bit set: the inverting checkerboard.
    const uint8_t white[] = {0xC0, 0xC0};
    const uint8_t allSet[] = {0xC0, 0xC0};
    uint32_t out[4];
    hrdp_alpha_cursor_convert(reinterpret_cast<uint8_t*>(out), white, allSet, 2, 2, 1, c.get());
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4),
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}));
    // 32-bit XOR rows are bottom-up; opaque black under a set AND bit becomes transparent.
    const uint32_t xorRows[] = {0xFF000000, 0xFF123456, 0xFF000000, 0xFF000000};
    const uint8_t andRows[] = {0x80, 0x00};
    hrdp_alpha_cursor_convert(reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(xorRows), andRows,
                              2, 2, 32, c.get());
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0, 0xFF123456}));
}

} // namespace
