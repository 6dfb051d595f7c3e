/*
 * Draws raster operations on 8, 16 and 32 bit surfaces. gdi_BitBlt and gdi_PatBlt choose the pixel
 * size from the destination's depth, and the calls for each size go through runBlt, which looks
 * the operation up in a table, clips the request, marks the region as changed and hands over to a
 * routine for that kind of operation. Operations without a routine of their own run pixel by pixel
 * through a function in the table. The row loops skip a row whose pointer comes back null.
 * gdi_BitBltBottomUpRows shares the clipping but converts its rows from memory.
 */
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/portability/WinLog.h"

#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiSurface.h"
#include "RizuDuvadudova/YLog.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Pattern and Brush part ways only for a solid brush: Brush converts the fill colour by the
// family's rule, while Pattern asks gdi_brush_pixel for the value. With None, P is still filled in
// but the expressions ignore it.
enum class PFrom { None, Pattern, Brush };
enum class Kind { Generic, Black, White, DstInvert, SrcCopy, PatCopy, Glyph };

typedef uint32_t (*RopFunction)(uint32_t d, uint32_t s, uint32_t p);

// apply is null for the kinds that have a routine of their own. It is called for Generic alone, so
// a new Generic entry must supply it.
struct RopEntry {
    uint32_t code;
    bool needsSource;
    PFrom p;
    Kind kind;
    RopFunction apply;
};

// The expressions work on 32 bits and the caller cuts the result to the pixel size: at 8 bits, ~s
// for 0x0F is 0xFFFFFFF0 and is stored as 0xF0.
#define ROP(expr) [](uint32_t d, uint32_t s, uint32_t p) -> uint32_t { (void)d, (void)s, (void)p; return expr; }

const RopEntry kBitBltOps[] = {
    {GDI_BLACKNESS, false, PFrom::None, Kind::Black, nullptr},
    {GDI_SPna, true, PFrom::Pattern, Kind::Generic, ROP(s & ~p)},
    {GDI_DSon, true, PFrom::None, Kind::Generic, ROP(~(d | s))},
    {GDI_DSna, true, PFrom::None, Kind::Generic, ROP(d & ~s)},
    {GDI_NOTSRCCOPY, true, PFrom::None, Kind::Generic, ROP(~s)},
    {GDI_SRCERASE, true, PFrom::None, Kind::Generic, ROP(s & ~d)},
    {GDI_DSTINVERT, false, PFrom::None, Kind::DstInvert, nullptr},
    {GDI_PATINVERT, false, PFrom::Brush, Kind::Generic, ROP(d ^ p)},
    {GDI_SRCINVERT, true, PFrom::None, Kind::Generic, ROP(d ^ s)},
    {GDI_DSPxxn, true, PFrom::Pattern, Kind::Generic, ROP(~(d ^ s ^ p))},
    {GDI_SRCAND, true, PFrom::None, Kind::Generic, ROP(d & s)},
    {GDI_SPDSxax, true, PFrom::Brush, Kind::Generic, ROP((d & p) | (s & ~p))},
    {GDI_PSDPxax, true, PFrom::Brush, Kind::Generic, ROP((s & d) | (~s & p))},
    {GDI_MERGEPAINT, true, PFrom::None, Kind::Generic, ROP(d | ~s)},
    {GDI_MERGECOPY, true, PFrom::Pattern, Kind::Generic, ROP(p & s)},
    {GDI_SRCCOPY, true, PFrom::None, Kind::SrcCopy, nullptr},
    {GDI_DSPDxax, true, PFrom::None, Kind::Glyph, nullptr},
    {GDI_SRCPAINT, true, PFrom::None, Kind::Generic, ROP(d | s)},
    {GDI_PATCOPY, false, PFrom::Brush, Kind::PatCopy, nullptr},
    {GDI_PATPAINT, true, PFrom::Pattern, Kind::Generic, ROP(d | p | ~s)},
    {GDI_WHITENESS, false, PFrom::None, Kind::White, nullptr},
};

// No entry here may need a source, since the PatBlt calls pass none.
const RopEntry kPatBltOps[] = {
    {GDI_BLACKNESS, false, PFrom::None, Kind::Black, nullptr},
    {GDI_DSTINVERT, false, PFrom::None, Kind::DstInvert, nullptr},
    {GDI_PATINVERT, false, PFrom::Brush, Kind::Generic, ROP(d ^ p)},
    {GDI_DPa, false, PFrom::Pattern, Kind::Generic, ROP(d & p)},
    {GDI_PDxn, false, PFrom::Pattern, Kind::Generic, ROP(~(d ^ p))},
    {GDI_PATCOPY, false, PFrom::Brush, Kind::PatCopy, nullptr},
    {GDI_WHITENESS, false, PFrom::None, Kind::White, nullptr},
};

#undef ROP

// What distinguishes the three families.
template <typename T>
struct Family;

template <>
struct Family<uint32_t> {
    static bool knows(uint32_t) { return true; }
    static PFrom pFrom(const RopEntry& e) { return e.p; }
    static uint32_t brushColour(GDI_DC* dc, GDI_COLOR c, uint32_t) { return gdi_get_color_32bpp(dc, c); }
    static void unknown(const char* call, uint32_t rop) { wpl_log("hrdp.gdi", kYLogLevelDebug, "%s: unknown rop: 0x%08X\n", call, rop); }
};

template <>
struct Family<uint16_t> {
    // An operation refused here ends like one that is missing from the table: it is logged as
    // unknown and the call gives 1.
    static bool knows(uint32_t code) { return code != GDI_SPDSxax; }
    static PFrom pFrom(const RopEntry& e) { return e.code == GDI_DSPxxn ? PFrom::Brush : e.p; }
    static uint32_t brushColour(GDI_DC* dc, GDI_COLOR c, uint32_t) { return gdi_get_color_16bpp(dc, c); }
    static void unknown(const char* call, uint32_t rop)
    {
        YLog("gdi16", nullptr, kYLogLevelDebug, "%s: unknown rop: 0x%08X\n", call, rop);
    }
};

template <>
struct Family<uint8_t> {
    static bool knows(uint32_t code) { return code != GDI_SPDSxax && code != GDI_DSPxxn; }
    static PFrom pFrom(const RopEntry& e) { return e.p; }
    // No palette matching: the two brush-colour fills take the red byte, the rest 0.
    static uint32_t brushColour(GDI_DC*, GDI_COLOR c, uint32_t code)
    {
        return (code == GDI_PATCOPY || code == GDI_PATINVERT) ? (c >> 16) & 0xFF : 0;
    }
    static void unknown(const char* call, uint32_t rop) { Family<uint32_t>::unknown(call, rop); }
};

// Goes through memcpy because a pixel's address is a plain byte address that need not be aligned
// for T.
template <typename T>
T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// P for pixel (j, i) of the rectangle: one value, or the brush pattern from an origin.
template <typename T>
struct PatternSource {
    GDI_DC* dc = nullptr;
    bool constant = true;
    T value = 0;
    // Added to the pixel's place in the clipped rectangle. While both are 0 the pattern starts at
    // the rectangle's corner; patCopy moves them for a hatch.
    int ox = 0, oy = 0;

    T at(int64_t j, int64_t i) const
    {
        if (constant) return value;
        return T(gdi_brush_pixel(dc, int(ox + j), int(oy + i), sizeof(T)));
    }
};

// True only when the brush is not null, which is what lets patCopy read the brush once the pattern
// is not constant.
bool hasPattern(GDI_DC* dc)
{
    GDI_BRUSH* b = dc->fill_brush;
    return b && (b->brush_style == GDI_BS_HATCHED || b->brush_style == GDI_BS_PATTERN) && b->pattern_bitmap &&
           b->pattern_bitmap->pixels;
}

template <typename T>
PatternSource<T> patternSource(GDI_DC* dc, PFrom from, uint32_t code)
{
    PatternSource<T> ps;
    ps.dc = dc;
    GDI_BRUSH* brush = dc->fill_brush;
    if (from == PFrom::Brush && brush && brush->brush_style == GDI_BS_SOLID) {
        ps.value = T(Family<T>::brushColour(dc, brush->fill_color, code));
    } else if (from != PFrom::None && hasPattern(dc)) {
        ps.constant = false;
    } else {
        ps.value = T(gdi_brush_pixel(dc, -1, -1, sizeof(T)));
    }
    return ps;
}

// One request as it is narrowed. Clipping must change r and sx, sy together, so that each
// destination pixel keeps its own source pixel.
struct Blt {
    GDI_DC* dest;
    GdiClipRect r;
    GDI_DC* src;
    int64_t sx, sy;
};

// The mend of the row skip: the request is cut to the source surface as well, a cut left or
// top edge moving the destination with it, so no row reads past the source.
bool clipToSize(Blt& b, int64_t width, int64_t height)
{
    // With sx = -3, x = 10, w = 20 and a source 15 wide, x becomes 13, w 17 and sx 0; the right
    // edge then cuts w to 15.
    if (b.sx < 0) {
        b.r.x -= b.sx;
        b.r.w += b.sx;
        b.sx = 0;
    }
    if (b.sy < 0) {
        b.r.y -= b.sy;
        b.r.h += b.sy;
        b.sy = 0;
    }
    // A start beyond the source makes the width or height negative here, and the result then says
    // that nothing is left.
    if (b.sx + b.r.w > width) b.r.w = width - b.sx;
    if (b.sy + b.r.h > height) b.r.h = height - b.sy;
    return b.r.w > 0 && b.r.h > 0;
}

bool clipToSource(Blt& b)
{
    GDI_BITMAP* bmp = gdi_surface_bitmap(b.src);
    return bmp && clipToSize(b, bmp->width, bmp->height);
}

// i counts from the top of the clipped rectangle. The result can be null, so callers test it
// before use.
uint8_t* destRow(const Blt& b, int64_t i, size_t item)
{
    return gdi_row_span(b.dest, int(b.r.x), int(b.r.y + i), b.r.w * int64_t(item));
}

// Takes a byte length rather than a pixel size, because a glyph mask can have one byte for each
// pixel while the destination has two or four.
uint8_t* sourceRow(const Blt& b, int64_t i, int64_t bytes)
{
    return gdi_row_span(b.src, int(b.sx), int(b.sy + i), bytes);
}

// Moves the whole block at once when its rows follow one another without a gap in both the
// source and the destination (every row inside both surfaces); false, with nothing moved,
// otherwise.
bool copiesContiguousBlock(const Blt& b, size_t item)
{
    // A single row gains nothing here and is left to the caller's loop.
    if (b.r.h < 2) return false;
    const int64_t bytes = b.r.w * int64_t(item);
    uint8_t* first = destRow(b, 0, item);
    uint8_t* last = destRow(b, b.r.h - 1, item);
    const uint8_t* from = sourceRow(b, 0, bytes);
    const uint8_t* to = sourceRow(b, b.r.h - 1, bytes);
    if (!first || !last || !from || !to) return false;
    // The second row gives the step between rows, and the last confirms it over the whole height.
    // With 100 pixels of 4 bytes and 4 rows, they must start 400 and 1200 bytes after the first.
    if (destRow(b, 1, item) != first + bytes || sourceRow(b, 1, bytes) != from + bytes) return false;
    if (last != first + (b.r.h - 1) * bytes || to != from + (b.r.h - 1) * bytes) return false;
    std::memmove(first, from, size_t(bytes * b.r.h));
    return true;
}

template <typename T>
void fillRows(const Blt& b, T value)
{
    for (int64_t i = 0; i < b.r.h; i++) {
        uint8_t* row = destRow(b, i, sizeof(T));
        if (!row) continue;
        // memset repeats one byte, so the shortcut is for values whose bytes are all 0x00 or all
        // 0xFF. A value such as 0xFF000000 takes the pixel loop.
        if (value == T(0) || value == T(~T(0))) {
            std::memset(row, value ? 0xFF : 0x00, size_t(b.r.w) * sizeof(T));
            continue;
        }
        for (int64_t j = 0; j < b.r.w; j++) store<T>(row + j * sizeof(T), value);
    }
}

template <typename T>
void srcCopy(const Blt& b)
{
    bool sameSurface = b.src->surface == b.dest->surface;
    // Moving down within one surface must start at the last row. From row 0 to row 1 with 3 rows,
    // row 2 goes to 3, then 1 to 2, then 0 to 1; from the top, row 1 would be overwritten before
    // it was read.
    bool bottomUp = sameSurface && b.sy < b.r.y &&
                    gdi_CopyOverlap(int(b.r.x), int(b.r.y), int(b.r.w), int(b.r.h), int(b.sx), int(b.sy));
    int64_t bytes = b.r.w * int64_t(sizeof(T));
    // Whole rows of both surfaces lie end to end: one move of the block, which for a large one
    // streams past the cache as row moves cannot, and keeps overlapping blocks right.
    if (copiesContiguousBlock(b, sizeof(T))) return;
    for (int64_t k = 0; k < b.r.h; k++) {
        int64_t i = bottomUp ? b.r.h - 1 - k : k;
        uint8_t* d = destRow(b, i, sizeof(T));
        const uint8_t* s = sourceRow(b, i, bytes);
        // memmove, because the two spans can also overlap sideways within a row.
        if (d && s) std::memmove(d, s, size_t(bytes));
    }
}

template <typename T>
void generic(const Blt& b, const RopEntry& e, const PatternSource<T>& ps)
{
    int64_t bytes = b.r.w * int64_t(sizeof(T));
    for (int64_t i = 0; i < b.r.h; i++) {
        uint8_t* d = destRow(b, i, sizeof(T));
        const uint8_t* s = e.needsSource ? sourceRow(b, i, bytes) : nullptr;
        // Only an operation that reads the source loses the row when the source row is missing;
        // the others go on with S as 0.
        if (!d || (e.needsSource && !s)) continue;
        for (int64_t j = 0; j < b.r.w; j++) {
            uint8_t* dp = d + j * sizeof(T);
            T sv = s ? load<T>(s + j * sizeof(T)) : T(0);
            store<T>(dp, T(e.apply(load<T>(dp), sv, ps.at(j, i))));
        }
    }
}

template <typename T>
void invertRows(const Blt& b)
{
    for (int64_t i = 0; i < b.r.h; i++) {
        uint8_t* d = destRow(b, i, sizeof(T));
        if (!d) continue;
        // Bytes are enough for any pixel size, since inversion carries nothing from one byte to
        // the next. At 32 bits the top byte is inverted as well.
        for (int64_t j = 0; j < b.r.w * int64_t(sizeof(T)); j++) d[j] = uint8_t(~d[j]);
    }
}

// D = (P and M) or (D and not M), the mask M a source byte spread over the word, or at 32 bits a
// whole source word.
template <typename T>
void glyphRows(const Blt& b, T p, bool byteMask)
{
    int64_t stride = byteMask ? 1 : int64_t(sizeof(T));
    for (int64_t i = 0; i < b.r.h; i++) {
        uint8_t* d = destRow(b, i, sizeof(T));
        const uint8_t* s = sourceRow(b, i, b.r.w * stride);
        if (!d || !s) continue;
        for (int64_t j = 0; j < b.r.w; j++) {
            // The multiplication repeats the mask byte: 0xFF becomes 0xFFFF at 16 bits and
            // 0xFFFFFFFF at 32. The choice is made bit by bit and is no blend, so 0x80 takes just
            // the top bit of each byte from P.
            T m = byteMask ? T(T(s[j]) * T(0x01010101u)) : load<T>(s + j * stride);
            uint8_t* dp = d + j * sizeof(T);
            store<T>(dp, T((p & m) | (load<T>(dp) & T(~m))));
        }
    }
}

template <typename T>
int glyph(const Blt& b)
{
    if constexpr (sizeof(T) == 1) {
        return 0;
    } else {
        // P is the destination's foreground colour, not its brush. b.src can be read below because
        // runBlt turns back a missing source first.
        T p = T(sizeof(T) == 4 ? gdi_get_color_32bpp(b.dest, b.dest->foreground)
                               : gdi_get_color_16bpp(b.dest, b.dest->foreground));
        bool byteMask = b.src->pixel_bytes == 1;
        if (!byteMask && sizeof(T) == 2) {
            YLog("gdi16", nullptr, kYLogLevelDebug, "BitBlt_DSPDxax expects 1 bpp, unimplemented for %d\n",
                 b.src->pixel_bytes);
            return 0;
        }
        glyphRows<T>(b, p, byteMask);
        return 0;
    }
}

template <typename T>
void patCopy(const Blt& b, uint32_t code)
{
    GDI_BRUSH* brush = b.dest->fill_brush;
    PatternSource<T> ps = patternSource<T>(b.dest, PFrom::Brush, code);
    if (ps.constant) {
        fillRows<T>(b, ps.value);
        return;
    }
    // Only a hatch gets an origin from the surface, so that neighbouring fills join up: a
    // rectangle at x = 13, y = 9 starts at column 5 and row 3 of the hatch. A pattern brush starts
    // at the rectangle's corner.
    if (brush->brush_style == GDI_BS_HATCHED) {
        // The hatch is aligned to the surface, two rows down.
        ps.ox = int(b.r.x % 8);
        ps.oy = int(b.r.y % 8 + 2);
    }
    for (int64_t i = 0; i < b.r.h; i++) {
        uint8_t* d = destRow(b, i, sizeof(T));
        if (!d) continue;
        for (int64_t j = 0; j < b.r.w; j++) store<T>(d + j * sizeof(T), ps.at(j, i));
    }
}

template <typename T>
const RopEntry* lookup(uint32_t rop, bool pat)
{
    const RopEntry* table = pat ? kPatBltOps : kBitBltOps;
    size_t n = pat ? std::size(kPatBltOps) : std::size(kBitBltOps);
    for (size_t k = 0; k < n; k++)
        if (table[k].code == rop) return Family<T>::knows(rop) ? &table[k] : nullptr;
    return nullptr;
}

// Gives 1 for an unknown operation or a missing source and 0 otherwise, also when clipping leaves
// nothing to draw.
template <typename T>
int runBlt(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, uint32_t rop, bool pat)
{
    if (!dest) return 0;
    const RopEntry* e = lookup<T>(rop, pat);
    Blt b{dest, {x, y, w, h}, pat ? nullptr : src, srcx, srcy};
    if (!gdi_clip_request(dest, b.r, b.src ? &b.sx : nullptr, b.src ? &b.sy : nullptr)) return 0;
    // The source's size limits the area only when the operation reads the source; one passed along
    // with GDI_DSTINVERT does not.
    if (e && e->needsSource && b.src && !clipToSource(b)) return 0;
    // Comes after the clipping, so that only the clipped area is marked, and before the checks
    // below, so an unknown operation or a missing source marks it too.
    gdi_InvalidateRegion(dest, int(b.r.x), int(b.r.y), int(b.r.w), int(b.r.h));
    if (!e) {
        Family<T>::unknown(pat ? "PatBlt" : "BitBlt", rop);
        return 1;
    }
    if (e->needsSource && !b.src) return 1;
    switch (e->kind) {
    case Kind::Black:
        // In alpha mode, black at 32 bits keeps its top byte at 0xFF, so the pixels stay opaque.
        fillRows<T>(b, sizeof(T) == 4 && dest->alpha_mode ? T(0xFF000000u) : T(0));
        break;
    case Kind::White:
        fillRows<T>(b, T(~T(0)));
        break;
    case Kind::DstInvert:
        invertRows<T>(b);
        break;
    case Kind::SrcCopy:
        srcCopy<T>(b);
        break;
    case Kind::PatCopy:
        patCopy<T>(b, rop);
        break;
    case Kind::Glyph:
        return glyph<T>(b);
    case Kind::Generic:
        // The family can override the table's choice of P: at 16 bits GDI_DSPxxn takes it from the
        // brush.
        generic<T>(b, *e, patternSource<T>(dest, Family<T>::pFrom(*e), rop));
        break;
    }
    return 0;
}

} // namespace

int BitBlt_32bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop)
{
    return runBlt<uint32_t>(dest, x, y, w, h, src, srcx, srcy, uint32_t(rop), false);
}

int BitBlt_16bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop)
{
    return runBlt<uint16_t>(dest, x, y, w, h, src, srcx, srcy, uint32_t(rop), false);
}

int BitBlt_8bpp(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop)
{
    return runBlt<uint8_t>(dest, x, y, w, h, src, srcx, srcy, uint32_t(rop), false);
}

int PatBlt_32bpp(GDI_DC* dest, int x, int y, int w, int h, int rop)
{
    return runBlt<uint32_t>(dest, x, y, w, h, nullptr, 0, 0, uint32_t(rop), true);
}

int PatBlt_16bpp(GDI_DC* dest, int x, int y, int w, int h, int rop)
{
    return runBlt<uint16_t>(dest, x, y, w, h, nullptr, 0, 0, uint32_t(rop), true);
}

int PatBlt_8bpp(GDI_DC* dest, int x, int y, int w, int h, int rop)
{
    return runBlt<uint8_t>(dest, x, y, w, h, nullptr, 0, 0, uint32_t(rop), true);
}

int gdi_BitBltBottomUpRows(GDI_DC* dest, int x, int y, int w, int h, int destFamily, const GdiBottomUpRows& source)
{
    // The caller's family must match the destination's real depth, because it sets the size of the
    // pixels that convert writes into each row.
    if (!dest || (destFamily != 2 && destFamily != 4) || gdi_depth_family(dest->pixel_bits) != destFamily) return 1;
    Blt b{dest, {x, y, w, h}, nullptr, 0, 0};
    // There is no source surface here, so the cut uses the size given with the rows. It also keeps
    // the row index below between 0 and height - 1.
    if (!gdi_clip_request(dest, b.r, &b.sx, &b.sy) || !clipToSize(b, source.width, source.height)) return 0;
    gdi_InvalidateRegion(dest, int(b.r.x), int(b.r.y), int(b.r.w), int(b.r.h));
    // From the rectangle's last row up, so that the picture is read front to back.
    for (int64_t i = b.r.h - 1; i >= 0; i--) {
        uint8_t* d = destRow(b, i, size_t(destFamily));
        if (!d) continue;
        // Row 0 of the picture is the last in memory. With a height of 10, sy = 2 and 3 rows, i
        // runs 2, 1, 0 and reads the memory rows 5, 6, 7.
        const uint8_t* s = source.rows + (source.height - 1 - (b.sy + i)) * source.stride + b.sx * source.pixelBytes;
        source.convert(s, d, size_t(b.r.w), source.how);
    }
    return 0;
}

// Gives the bytes of a pixel for the usual depths: 8 gives 1, 15 and 16 both give 2, 24 gives 3
// and 32 gives 4. Adding 1 is what brings 15 up to 2.
int gdi_depth_family(int pixelBits)
{
    return ((pixelBits + 1) / 8) % 5;
}

int gdi_BitBlt(GDI_DC* dest, int x, int y, int w, int h, GDI_DC* src, int srcx, int srcy, int rop)
{
    if (!dest) return 0;
    // A depth of another family, such as 24 bits with 3, draws nothing and still gives 0.
    switch (gdi_depth_family(dest->pixel_bits)) {
    case 1: return BitBlt_8bpp(dest, x, y, w, h, src, srcx, srcy, rop);
    case 2: return BitBlt_16bpp(dest, x, y, w, h, src, srcx, srcy, rop);
    case 4: return BitBlt_32bpp(dest, x, y, w, h, src, srcx, srcy, rop);
    default: return 0;
    }
}

int gdi_PatBlt(GDI_DC* dest, int x, int y, int w, int h, int rop)
{
    if (!dest) return 0;
    // Uses the same families as gdi_BitBlt, so both calls accept the same destinations.
    switch (gdi_depth_family(dest->pixel_bits)) {
    case 1: return PatBlt_8bpp(dest, x, y, w, h, rop);
    case 2: return PatBlt_16bpp(dest, x, y, w, h, rop);
    case 4: return PatBlt_32bpp(dest, x, y, w, h, rop);
    default: return 0;
    }
}
