// BitBlt and PatBlt against an oracle that knows only the ternary index of each code: per bit of
// the pixel word, result = (index >> ((P << 2) | (S << 1) | D)) & 1, with P taken from the
// pattern or the brush colour as each code takes it; and the rows that the families treat apart.

#include "RDP/gdi/GdiBitBlt.h"

#include "RDP/gdi/GdiSurfaceForTests.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using gdi_test::Surface;

// Which operand a code reads as P. None marks codes whose index gives the same result for either
// value of P, so whatever pOf returns for them cannot change the expected pixel.
enum class P { None, Pattern, Brush };

// One row of the tables below. `source` says whether S comes from the source surface or is fed as
// 0. The 32-bit family is expected to know each row, so only the two narrower families need a
// flag.
struct Code {
    uint32_t rop;
    P p;
    bool source;
    bool in16, in8;
};

// The codes whose result the index alone gives (BLACKNESS and DSPDxax have their own tests).
const Code kBitBltCodes[] = {
    {GDI_SPna, P::Pattern, true, true, true},        {GDI_DSon, P::None, true, true, true},
    {GDI_DSna, P::None, true, true, true},           {GDI_NOTSRCCOPY, P::None, true, true, true},
    {GDI_SRCERASE, P::None, true, true, true},       {GDI_DSTINVERT, P::None, false, true, true},
    {GDI_PATINVERT, P::Brush, false, true, true},    {GDI_SRCINVERT, P::None, true, true, true},
    {GDI_DSPxxn, P::Pattern, true, true, false},     {GDI_SRCAND, P::None, true, true, true},
    {GDI_SPDSxax, P::Brush, true, false, false},     {GDI_PSDPxax, P::Brush, true, true, true},
    {GDI_MERGEPAINT, P::None, true, true, true},     {GDI_MERGECOPY, P::Pattern, true, true, true},
    {GDI_SRCCOPY, P::None, true, true, true},        {GDI_SRCPAINT, P::None, true, true, true},
    {GDI_PATCOPY, P::Brush, false, true, true},      {GDI_PATPAINT, P::Pattern, true, true, true},
    {GDI_WHITENESS, P::None, false, true, true},
};

// These rows run at each depth without a call to known(), so a code that one family lacks cannot
// simply be added here with its flag cleared.
const Code kPatBltCodes[] = {
    {GDI_DSTINVERT, P::None, false, true, true}, {GDI_PATINVERT, P::Brush, false, true, true},
    {GDI_DPa, P::Pattern, false, true, true},    {GDI_PDxn, P::Pattern, false, true, true},
    {GDI_PATCOPY, P::Brush, false, true, true},  {GDI_WHITENESS, P::None, false, true, true},
};

// Size of the word a pixel is stored in, not its colour depth: 15 and 16 both give 16, which puts
// 15-bit surfaces through the 16-bit expectations.
int wordBits(int bpp)
{
    return bpp == 32 ? 32 : bpp >= 15 ? 16 : 8;
}

// Builds the result bit by bit from the code's third byte. SRCAND has index 0x88, with bits 3 and
// 7 set; k is 3 or 7 only when S and D are both 1, so the output is S and D whatever P is.
uint32_t ternary(uint32_t rop, uint32_t p, uint32_t s, uint32_t d, int bits)
{
    uint32_t index = (rop >> 16) & 0xFF, out = 0;
    for (int b = 0; b < bits; b++) {
        uint32_t k = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= ((index >> k) & 1) << b;
    }
    return out;
}

// Hatched and Pattern brushes hold the same 8 × 8 bitmap and differ only in brush_style. That
// style decides whether PATCOPY aligns the tile to the surface or to the rectangle.
enum class BrushKind { Solid, Hatched, Pattern };

// The surfaces, brush and context settings for one blit, together with the model of what P should
// be for each of its pixels.
struct Scene {
    // Must stay declared ahead of the surfaces: members are initialised in declaration order, and
    // the three initialisers below read it.
    int bpp;
    Surface dest{24, 20, bpp};
    Surface src{24, 20, bpp};
    Surface pattern{8, 8, bpp};
    GDI_BRUSH* brush = nullptr;
    BrushKind kind;
    uint32_t mask;

    // The draws from rng happen in a fixed order, so a seed reproduces the same scene. Adding or
    // moving a draw changes this scene and each later one that shares the generator.
    Scene(int depth, BrushKind k, std::mt19937& rng) : bpp(depth), kind(k)
    {
        // The shift is done in 64 bits because shifting a 32-bit value by 32 is undefined. Depth
        // 32 gives 0xFFFFFFFF, 15 and 16 give 0xFFFF, and 8 gives 0xFF.
        mask = uint32_t((uint64_t(1) << wordBits(bpp)) - 1);
        dest.randomize(rng);
        src.randomize(rng);
        pattern.randomize(rng);
        dest.dc->foreground = rng() & 0xFFFFFF;
        dest.dc->swap_red_blue = rng() & 1;
        if (k == BrushKind::Solid) brush = gdi_CreateSolidBrush(rng() & 0xFFFFFF);
        else if (k == BrushKind::Hatched) brush = static_cast<GDI_BRUSH*>(gdi_CreateHatchBrush(pattern.bmp));
        else brush = static_cast<GDI_BRUSH*>(gdi_CreateHatchBrush(pattern.bmp)), brush->brush_style = GDI_BS_PATTERN;
        gdi_SelectObject(dest.dc, brush);
    }
    // The body runs before the members are destroyed, so the pattern surface still exists while
    // the brush is being deleted.
    ~Scene()
    {
        brush->pattern_bitmap = nullptr; // the pattern belongs to the scene
        gdi_DeleteObject(brush);
    }

    // The solid brush's colour as a destination word. The wider depths convert it through the
    // context, so a random swap_red_blue affects expectation and blit alike. At 8 bits, PATCOPY
    // and PATINVERT take bits 16 to 23, so 0x00112233 gives 0x11, and other codes take 0.
    uint32_t brushColour(uint32_t rop) const
    {
        GDI_COLOR c = brush->fill_color;
        if (bpp == 32) return gdi_get_color_32bpp(dest.dc, c);
        if (bpp >= 15) return gdi_get_color_16bpp(dest.dc, c);
        return (rop == GDI_PATCOPY || rop == GDI_PATINVERT) ? (c >> 16) & 0xFF : 0;
    }

    // P for pixel (j, i) of the rectangle at (x, y), as the code takes it.
    uint32_t pOf(const Code& c, int x, int y, int j, int i) const
    {
        // DSPxxn is listed as a pattern code, but the 16-bit family takes the brush colour for it.
        // With a hatched or pattern brush the difference vanishes, since both cases end at the
        // tile below.
        P from = (wordBits(bpp) == 16 && c.rop == GDI_DSPxxn) ? P::Brush : c.p;
        if (from == P::Brush && kind == BrushKind::Solid) return brushColour(c.rop);
        // A code that wants a pattern gets the context's foreground when the brush is solid, cut
        // to the pixel word and not converted as a brush colour is.
        if (kind == BrushKind::Solid) return dest.dc->foreground & mask;
        // Only PATCOPY with a hatched brush aligns the tile to the surface. For a rectangle at (3,
        // 5), its first pixel takes tile column 3 and row (5 + 2) % 8 = 7. Otherwise the tile
        // starts at the rectangle's own corner.
        if (c.rop == GDI_PATCOPY && kind == BrushKind::Hatched) return pattern.at((x % 8 + j) % 8, (y % 8 + 2 + i) % 8);
        return pattern.at(j % 8, i % 8);
    }
};

// Computes the whole expected surface first, then blits once and compares. A fatal assertion here
// returns from this helper only, so the caller's loops go on to the next code.
void checkCode(const Code& c, int bpp, BrushKind kind, bool pat, std::mt19937& rng)
{
    Scene s(bpp, kind, rng);
    // The rectangle and its source lie wholly inside the 24 × 20 surfaces, so no clipping
    // interferes and the recorded width must equal w. Both 13 and 9 exceed 8, which makes the tile
    // wrap in each direction.
    const int x = 3, y = 5, w = 13, h = 9, sx = 2, sy = 1;
    std::vector<uint32_t> expected;
    for (int py = 0; py < 20; py++)
        for (int px = 0; px < 24; px++) {
            // Read before the blit overwrites it. Pixels outside the rectangle keep this value in
            // the expectation, so a stray write fails the comparison too.
            uint32_t d = s.dest.at(px, py);
            if (px >= x && px < x + w && py >= y && py < y + h) {
                int j = px - x, i = py - y;
                uint32_t sv = c.source ? s.src.at(sx + j, sy + i) : 0;
                d = ternary(c.rop, s.pOf(c, x, y, j, i), sv, d, wordBits(bpp));
            }
            expected.push_back(d);
        }
    int result = pat ? gdi_PatBlt(s.dest.dc, x, y, w, h, int(c.rop)) : gdi_BitBlt(s.dest.dc, x, y, w, h, s.src.dc, sx, sy, int(c.rop));
    ASSERT_EQ(result, 0);
    for (int py = 0; py < 20; py++)
        for (int px = 0; px < 24; px++)
            ASSERT_EQ(s.dest.at(px, py), expected[size_t(py * 24 + px)])
                << std::hex << "rop " << c.rop << std::dec << " bpp " << bpp << " brush " << int(kind) << " at " << px << "," << py;
    ASSERT_EQ(s.dest.dc->invalid_area->used, 1);
    EXPECT_EQ(s.dest.dc->invalid_area->rect_list[0].width, w);
}

bool known(const Code& c, int bpp)
{
    return bpp == 32 || (wordBits(bpp) == 16 && c.in16) || (bpp == 8 && c.in8);
}

} // namespace

TEST(GdiBitBlt, EveryCodeEqualsItsTernaryIndexInEachFamily)
{
    std::mt19937 rng(84);
    for (int bpp : {32, 16, 15, 8})
        for (BrushKind kind : {BrushKind::Solid, BrushKind::Hatched, BrushKind::Pattern}) {
            for (const Code& c : kBitBltCodes)
                if (known(c, bpp)) checkCode(c, bpp, kind, false, rng);
            for (const Code& c : kPatBltCodes) checkCode(c, bpp, kind, true, rng);
        }
}

// An unknown code must leave each destination byte alone and return 1, yet still record the
// clipped rectangle as invalid.
TEST(GdiBitBlt, CodesAFamilyLacksReturnOneWithTheRectangleRecorded)
{
    halvane::test::LogCapture log;
    std::mt19937 rng(1);
    struct Case {
        int bpp;
        uint32_t rop;
        // SRCCOPY is unknown to PatBlt, which has no source. GDI_DSTINVERT + 1 keeps the ternary
        // index 0x55 but is still refused, so a code is matched as a whole and not by its index.
        bool pat;
    } cases[] = {{16, GDI_SPDSxax, false}, {8, GDI_SPDSxax, false}, {8, GDI_DSPxxn, false}, {32, 0x00123456, false},
                 {16, 0x00123456, false},  {32, GDI_SRCCOPY, true},  {16, GDI_DSTINVERT + 1, true}};
    for (const Case& c : cases) {
        Scene s(c.bpp, BrushKind::Solid, rng);
        std::vector<uint8_t> before(s.dest.bmp->pixels, s.dest.bmp->pixels + s.dest.bytes());
        // The rectangle starts two pixels left of the surface, so columns 0 to 3 remain of the
        // six, which is the left 0 and width 4 checked below.
        int result = c.pat ? gdi_PatBlt(s.dest.dc, -2, 3, 6, 4, int(c.rop)) : gdi_BitBlt(s.dest.dc, -2, 3, 6, 4, s.src.dc, 0, 0, int(c.rop));
        EXPECT_EQ(result, 1) << std::hex << c.rop;
        EXPECT_EQ(std::vector<uint8_t>(s.dest.bmp->pixels, s.dest.bmp->pixels + s.dest.bytes()), before);
        ASSERT_EQ(s.dest.dc->invalid_area->used, 1);
        GDI_RGN r = s.dest.dc->invalid_area->rect_list[0];
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 3);
        EXPECT_EQ(r.width, 4);
        EXPECT_EQ(r.height, 4);
    }
    EXPECT_TRUE(log.contains("gdi16", kYLogLevelDebug, "BitBlt: unknown rop: 0x00AC0744"));
    EXPECT_TRUE(log.contains("gdi16", kYLogLevelDebug, "PatBlt: unknown rop: 0x0055000A"));
}

TEST(GdiBitBlt, BlacknessWhitenessAndTheEightBitBrushColour)
{
    Surface s(4, 4, 32);
    // A nonzero pixel, so that the zero read back after BLACKNESS proves a write.
    s.set(1, 1, 0x12345678);
    EXPECT_EQ(gdi_PatBlt(s.dc, 0, 0, 4, 4, GDI_BLACKNESS), 0);
    EXPECT_EQ(s.at(1, 1), 0u);
    // With alpha_mode set, BLACKNESS becomes opaque black, 0xFF000000, where it was 0 just before.
    // The solid brush colour below gains the same top byte.
    s.dc->alpha_mode = 1;
    EXPECT_EQ(gdi_BitBlt(s.dc, 0, 0, 4, 4, nullptr, 0, 0, GDI_BLACKNESS), 0);
    EXPECT_EQ(s.at(3, 3), 0xFF000000u);
    EXPECT_EQ(gdi_PatBlt(s.dc, 0, 0, 4, 4, GDI_WHITENESS), 0);
    EXPECT_EQ(s.at(2, 2), 0xFFFFFFFFu);

    GDI_BRUSH* brush = gdi_CreateSolidBrush(0x00112233);
    gdi_SelectObject(s.dc, brush);
    EXPECT_EQ(gdi_PatBlt(s.dc, 0, 0, 4, 4, GDI_PATCOPY), 0);
    EXPECT_EQ(s.at(0, 0), 0xFF112233u);

    Surface e(4, 4, 8);
    gdi_SelectObject(e.dc, brush);
    EXPECT_EQ(gdi_PatBlt(e.dc, 0, 0, 4, 4, GDI_PATCOPY), 0);
    EXPECT_EQ(e.at(3, 0), 0x11u);
    // Covers only the two left columns: there 0x11 xor 0x11 gives 0, while column 2 keeps the 0x11
    // from PATCOPY.
    EXPECT_EQ(gdi_PatBlt(e.dc, 0, 0, 2, 4, GDI_PATINVERT), 0);
    EXPECT_EQ(e.at(1, 0), 0x00u);
    EXPECT_EQ(e.at(2, 0), 0x11u);
    gdi_DeleteObject(brush);
}

TEST(GdiBitBlt, GlyphMaskDrawsTheTextColourThroughSetPixelsOnly)
{
    Surface mask(8, 4, 8);
    mask.dc->pixel_bytes = mask.bmp->pixel_bytes = 1;
    // Only row 1 has set pixels, at the odd columns. The zero mask elsewhere must leave the
    // destination as it was.
    for (int x = 0; x < 8; x++) mask.set(x, 1, (x & 1) ? 0xFF : 0x00);

    Surface d32(8, 4, 32);
    for (int x = 0; x < 8; x++) d32.set(x, 1, 0x11223344);
    d32.dc->foreground = 0x000000FF;
    EXPECT_EQ(gdi_BitBlt(d32.dc, 0, 0, 8, 4, mask.dc, 0, 0, GDI_DSPDxax), 0);
    for (int x = 0; x < 8; x++) EXPECT_EQ(d32.at(x, 1), (x & 1) ? 0xFF0000FFu : 0x11223344u) << x;
    EXPECT_EQ(d32.at(0, 0), 0u);

    // A 4-byte source is a mask of whole words: (P and S) or (D and not S).
    Surface wordMask(2, 1, 32);
    wordMask.set(0, 0, 0x0000FFFF);
    wordMask.set(1, 0, 0xF0F0F0F0);
    Surface d(2, 1, 32);
    d.set(0, 0, 0x12345678);
    d.set(1, 0, 0x12345678);
    d.dc->foreground = 0x00ABCDEF;
    // With S = 0x0000FFFF the low half comes from the text colour and the high half from the
    // destination, giving 0x1234CDEF. The text colour takes part with its top byte at 0xFF.
    EXPECT_EQ(gdi_BitBlt(d.dc, 0, 0, 2, 1, wordMask.dc, 0, 0, GDI_DSPDxax), 0);
    EXPECT_EQ(d.at(0, 0), ternary(GDI_DSPDxax, 0xFFABCDEF, 0x0000FFFF, 0x12345678, 32));
    EXPECT_EQ(d.at(1, 0), ternary(GDI_DSPDxax, 0xFFABCDEF, 0xF0F0F0F0, 0x12345678, 32));

    halvane::test::LogCapture log;
    Surface d16(8, 4, 16);
    d16.dc->foreground = 0x00FF0000;
    EXPECT_EQ(gdi_BitBlt(d16.dc, 0, 0, 8, 4, mask.dc, 0, 0, GDI_DSPDxax), 0);
    EXPECT_EQ(d16.at(1, 1), 0xF800u);
    EXPECT_EQ(d16.at(0, 1), 0u);
    Surface src16(8, 4, 16);
    src16.set(0, 0, 0xFFFF);
    Surface other16(8, 4, 16);
    // A 2-byte source is not accepted as a mask: the call still returns 0 and records the
    // rectangle, but draws nothing and logs the pixel size.
    EXPECT_EQ(gdi_BitBlt(other16.dc, 0, 0, 8, 4, src16.dc, 0, 0, GDI_DSPDxax), 0);
    EXPECT_EQ(other16.at(0, 0), 0u);
    EXPECT_EQ(other16.dc->invalid_area->used, 1);
    EXPECT_TRUE(log.contains("gdi16", kYLogLevelDebug, "BitBlt_DSPDxax expects 1 bpp, unimplemented for 2"));

    Surface d8(8, 4, 8);
    EXPECT_EQ(gdi_BitBlt(d8.dc, 0, 0, 8, 4, mask.dc, 0, 0, GDI_DSPDxax), 0);
    EXPECT_EQ(d8.at(1, 1), 0u);
}

// Blocks of part of the width, and of the whole width (whose rows lie end to end and move as one
// block), overlapping up, down and sideways, and reaching past the surface's bottom.
TEST(GdiBitBlt, SourceCopyWithinOneSurfaceEqualsACopyThroughATemporary)
{
    // The first case moves a block down one row. Copying rows from the top would overwrite row 1
    // before it was read and repeat row 0 throughout, so the copy has to respect the direction of
    // overlap.
    std::mt19937 rng(7);
    struct Case {
        int sx, sy, x, y, w;
    } cases[] = {{0, 0, 0, 1, 10},  {0, 1, 0, 0, 10},  {4, 4, 4, 2, 10},  {4, 4, 4, 7, 10},  {4, 4, 2, 4, 10},
                 {4, 4, 7, 4, 10},  {2, 2, 5, 6, 10},  {6, 6, 3, 2, 10},  {0, 0, 9, 0, 10},  {0, 0, 20, 12, 10},
                 {0, 0, 0, 1, 32},  {0, 1, 0, 0, 32},  {0, 2, 0, 7, 32},  {0, 9, 0, 3, 32},  {0, 0, 0, 20, 32}};
    for (const Case& c : cases) {
        Surface s(32, 24, 32);
        s.randomize(rng);
        const int w = c.w, h = 8;
        std::vector<uint32_t> temp;
        // A row beyond the surface is stored as zeros, so each row fills w entries and the index
        // used for the expectation stays right.
        for (int i = 0; i < h; i++)
            for (int j = 0; j < w; j++) temp.push_back(c.sy + i < 24 ? s.at(c.sx + j, c.sy + i) : 0);
        std::vector<uint32_t> expected;
        for (int py = 0; py < 24; py++)
            for (int px = 0; px < 32; px++) {
                bool inside = px >= c.x && px < c.x + w && py >= c.y && py < c.y + h && c.sy + py - c.y < 24;
                expected.push_back(inside ? temp[size_t((py - c.y) * w + px - c.x)] : s.at(px, py));
            }
        // Source and destination are the same surface, so both temp and expected have to be
        // complete before this call.
        ASSERT_EQ(gdi_BitBlt(s.dc, c.x, c.y, w, h, s.dc, c.sx, c.sy, GDI_SRCCOPY), 0);
        for (int py = 0; py < 24; py++)
            for (int px = 0; px < 32; px++)
                ASSERT_EQ(s.at(px, py), expected[size_t(py * 32 + px)])
                    << c.sx << "," << c.sy << " to " << c.x << "," << c.y << ", " << w << " wide";
    }
}

TEST(GdiBitBlt, HatchedPatternIsAlignedToTheSurfaceTwoRowsDown)
{
    Surface pattern(8, 8, 32);
    // Each tile pixel holds its own position, so a value read back tells which row and column it
    // came from.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) pattern.set(x, y, uint32_t(y * 16 + x));
    GDI_BRUSH* hatch = static_cast<GDI_BRUSH*>(gdi_CreateHatchBrush(pattern.bmp));
    Surface s(16, 16, 32);
    gdi_SelectObject(s.dc, hatch);
    EXPECT_EQ(gdi_PatBlt(s.dc, 3, 5, 4, 4, GDI_PATCOPY), 0);
    EXPECT_EQ(s.at(3, 5), uint32_t(7 * 16 + 3));
    EXPECT_EQ(s.at(4, 6), uint32_t(0 * 16 + 4)); // row 8 wraps to 0
    gdi_DeleteObject(hatch);
}

TEST(GdiBitBlt, SourceRectangleIsCutToTheSourceSurface)
{
    // A 1000-pixel-wide copy from a 64 × 64 bitmap: only the source's own pixels move, and a cut
    // left or top edge moves the destination with it.
    Surface src(64, 64, 32);
    // Each source pixel encodes its row and column, which lets the comparison detect a copy
    // shifted by a single pixel.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) src.set(x, y, 0xFF000000u | uint32_t(y << 8 | x));
    struct Case {
        int x, y, w, h, sx, sy;
        // In the second case, 64 - 40 leaves 24 columns and 64 - 50 leaves 14 rows. In the third,
        // source (-5, -8) moves the destination from (10, 10) to (15, 18) and shrinks 30 × 30 to
        // 25 × 22. A width of 0 means nothing is recorded, and the -1 values are then unread.
        int rx, ry, rw, rh; // recorded, and the pixels written
    } cases[] = {
        {0, 0, 1000, 1000, 0, 0, 0, 0, 64, 64},
        {10, 10, 100, 20, 40, 50, 10, 10, 24, 14},
        {10, 10, 30, 30, -5, -8, 15, 18, 25, 22},
        {0, 0, 10, 10, 64, 0, -1, -1, 0, 0},
        {0, 0, 10, 10, -20, 0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        Surface d(200, 120, 32);
        EXPECT_EQ(gdi_BitBlt(d.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, GDI_SRCCOPY), 0);
        if (c.rw == 0) {
            EXPECT_EQ(d.dc->invalid_area->used, 0);
            continue;
        }
        ASSERT_EQ(d.dc->invalid_area->used, 1);
        GDI_RGN r = d.dc->invalid_area->rect_list[0];
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.width, r.height}), (std::vector<int>{c.rx, c.ry, c.rw, c.rh}));
        // The recorded corner corresponds to the first source pixel that exists, so a negative
        // source origin is raised to 0 before the offsets are added.
        int sx0 = std::max(c.sx, 0), sy0 = std::max(c.sy, 0);
        for (int py = 0; py < 120; py++)
            for (int px = 0; px < 200; px++) {
                bool inside = px >= c.rx && px < c.rx + c.rw && py >= c.ry && py < c.ry + c.rh;
                uint32_t want = inside ? src.at(sx0 + px - c.rx, sy0 + py - c.ry) : 0u;
                ASSERT_EQ(d.at(px, py), want) << px << "," << py;
            }
    }
}

TEST(GdiBitBlt, NothingVisibleOrNoFamilyDrawsNothing)
{
    Surface src(8, 8, 32);
    Surface d(8, 8, 32);
    EXPECT_EQ(gdi_BitBlt(d.dc, 8, 0, 4, 4, src.dc, 0, 0, GDI_SRCCOPY), 0);
    EXPECT_EQ(gdi_BitBlt(d.dc, 0, 0, 0, 4, src.dc, 0, 0, GDI_SRCCOPY), 0);
    // The right and bottom edges land exactly on 0, just outside the surface, so even these
    // extreme coordinates leave nothing visible.
    EXPECT_EQ(gdi_BitBlt(d.dc, -(1 << 30), -(1 << 30), 1 << 30, 1 << 30, src.dc, 0, 0, GDI_WHITENESS), 0);
    // Has to come before the later WHITENESS call, which does draw on this surface.
    EXPECT_EQ(d.dc->invalid_area->used, 0);
    EXPECT_EQ(gdi_BitBlt(d.dc, 0, 0, 4, 4, nullptr, 0, 0, GDI_SRCCOPY), 1);
    EXPECT_EQ(d.at(0, 0), 0u);
    EXPECT_EQ(gdi_BitBlt(nullptr, 0, 0, 4, 4, src.dc, 0, 0, GDI_SRCCOPY), 0);
    // WHITENESS needs no source, so the null one is accepted, and the huge rectangle is clipped to
    // the surface down to its last pixel.
    EXPECT_EQ(gdi_BitBlt(d.dc, 0, 0, 1 << 30, 1 << 30, nullptr, 0, 0, GDI_WHITENESS), 0);
    EXPECT_EQ(d.at(7, 7), 0xFFFFFFFFu);

    // Depths without a drawing family return 0, not 1, even for a known code over a visible
    // rectangle, and neither touch the pixels nor record anything.
    for (int bpp : {24, 1}) {
        Surface odd(8, 8, bpp);
        std::vector<uint8_t> before(odd.bmp->pixels, odd.bmp->pixels + odd.bytes());
        EXPECT_EQ(gdi_BitBlt(odd.dc, 0, 0, 8, 8, nullptr, 0, 0, GDI_WHITENESS), 0);
        EXPECT_EQ(gdi_PatBlt(odd.dc, 0, 0, 8, 8, GDI_WHITENESS), 0);
        EXPECT_EQ(std::vector<uint8_t>(odd.bmp->pixels, odd.bmp->pixels + odd.bytes()), before);
        EXPECT_EQ(odd.dc->invalid_area->used, 0);
    }
}
