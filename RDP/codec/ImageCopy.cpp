// The copy family: one row converter is chosen per call, then run over every row.

#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/PixelPacking.h"
#include "RizuDuvadudova/YMoveBytes.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace {

// Converts one row of `width` pixels; the source row starts at its buffer's row start and the
// converter skips xSrc pixels itself (packed sources count them in bits).
typedef void (*RowFn)(const uint8_t* srcRow, int32_t xSrc, uint8_t* dst, int32_t width, const uint8_t* palette);

// Copies rectangles between pixel buffers with different format words, moves one inside a buffer
// and fills one with a colour. hrdp_image_copy picks an entry function by the source's byte count
// and depth; that function has a Plan built from the destination format, and run checks the
// arguments, settles steps and row order and calls the plan's converter row by row. A converter
// sees a single row and knows nothing of flips, steps or limits, so those must be settled before
// it is called. The move and the fill use no plan and walk the rows themselves. No state outlives
// a call.
struct Plan {
    RowFn row = nullptr;
    // When false, run keeps the source's row order even if the two flip bits differ.
    bool honourFlip = true;
    int result = -1; // what the call gives when there is no row converter
};

// Builds the plan of a supported pair. The result becomes 1 because run also returns it for an
// empty rectangle, which counts as success.
Plan plan(RowFn row, bool honourFlip = true)
{
    Plan p;
    p.row = row;
    p.honourFlip = honourFlip;
    p.result = 1;
    return p;
}

// Has no converter yet reports success, so run returns 1 and leaves the destination untouched; a
// default Plan would give -1.
Plan nothingToWrite()
{
    Plan p;
    p.result = 1;
    return p;
}

// Compares the type byte alone, so size, depth and flip have no say. The entry functions pass the
// negated answer on as swap: XRGB32 (type 1) to BGR565 (type 2) swaps.
bool sameType(uint32_t a, uint32_t b)
{
    return hrdp_format_type(a) == hrdp_format_type(b);
}

bool isABGR(uint32_t f)
{
    return hrdp_format_type(f) == HRDP_PIXEL_FORMAT_TYPE_ABGR;
}

template <int Bytes>
void copyRow(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    YMoveBytes(d, s + size_t(x) * Bytes, size_t(w) * Bytes);
}

// 8-bit source: palette entries hold blue, green, red, unused.
template <bool Is565, bool BlueHigh>
void paletteTo16(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t* pal)
{
    s += x;
    for (int32_t i = 0; i < w; i++) {
        // An entry takes 4 bytes, so index 5 starts at byte 20. The index can be any byte value,
        // which is why the palette must hold 256 entries.
        const uint8_t* e = pal + 4 * size_t(s[i]);
        // For the entry 0x30, 0x20, 0x10, red on top packs to 0x1106 in 5-6-5 and blue on top to
        // 0x3102.
        uint32_t high = BlueHigh ? e[0] : e[2], low = BlueHigh ? e[2] : e[0];
        store16(d + 2 * i, Is565 ? pack565(high, e[1], low) : pack555(high, e[1], low));
    }
}

template <bool ABGR>
void paletteTo32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t* pal)
{
    s += x;
    for (int32_t i = 0; i < w; i++, d += 4) {
        const uint8_t* e = pal + 4 * size_t(s[i]);
        d[0] = ABGR ? e[2] : e[0];
        d[1] = e[1];
        d[2] = ABGR ? e[0] : e[2];
        // A palette source leaves 0 in the fourth byte, whereas the 16- and 24-bit sources leave
        // 0xFF.
        d[3] = 0;
    }
}

// 16-bit sources: unpack into (high, green, low) and repack; Swap exchanges high and low.
template <bool Src565, bool Dst565, bool Swap>
void sixteenTo16(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += 2 * size_t(x);
    for (int32_t i = 0; i < w; i++) {
        uint32_t v = load16(s + 2 * i);
        // In 5-5-5 the high field sits in bits 10-14 and bit 15 is never read, so 0xFFFF comes out
        // as 0x7FFF when it is repacked as 5-5-5.
        uint32_t high = Src565 ? (v >> 11) & 0x1F : (v >> 10) & 0x1F;
        uint32_t low = v & 0x1F;
        uint32_t green = Src565 ? (v >> 5) & 0x3F : (v >> 5) & 0x1F;
        // The exchange happens between unpacking and repacking, and green stays put: 0xF800
        // becomes 0x001F in 5-6-5.
        if (Swap) std::swap(high, low);
        // Repeating the top bit at the bottom keeps full intensity full: 31 becomes 63, where a
        // plain shift would stop at 62. Zero stays 0.
        if (Dst565 && !Src565) green = (green << 1) | (green >> 4);
        if (!Dst565 && Src565) green >>= 1;
        store16(d + 2 * i, uint16_t(Dst565 ? (high << 11) | (green << 5) | low : (high << 10) | (green << 5) | low));
    }
}

template <bool Src565, bool Swap>
void sixteenTo32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += 2 * size_t(x);
    for (int32_t i = 0; i < w; i++, d += 4) {
        uint8_t high, green, low;
        if (Src565)
            unpack565(load16(s + 2 * i), high, green, low);
        else
            unpack555(load16(s + 2 * i), high, green, low);
        // A 4-byte pixel of the same type holds the high field in its third byte.
        d[0] = Swap ? high : low;
        d[1] = green;
        d[2] = Swap ? low : high;
        d[3] = 0xFF;
    }
}

// 3- and 4-byte sources: bytes 0 and 2 are the low and high colour, byte 1 green.
template <int SrcBytes, bool Dst565, bool Swap>
void bytesTo16(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += size_t(x) * SrcBytes;
    for (int32_t i = 0; i < w; i++, s += SrcBytes) {
        // Only bytes 0 to 2 are read; the fourth byte of a 4-byte source is stepped over by the
        // loop increment.
        uint32_t high = Swap ? s[0] : s[2], low = Swap ? s[2] : s[0];
        store16(d + 2 * i, Dst565 ? pack565(high, s[1], low) : pack555(high, s[1], low));
    }
}

template <int SrcBytes, bool Swap>
void bytesTo24(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += size_t(x) * SrcBytes;
    for (int32_t i = 0; i < w; i++, s += SrcBytes, d += 3) {
        // All three bytes are read before the first write, so a swap still works when source and
        // destination pixel share an address.
        uint8_t b0 = s[0], b1 = s[1], b2 = s[2];
        d[0] = Swap ? b2 : b0;
        d[1] = b1;
        d[2] = Swap ? b0 : b2;
    }
}

template <bool Swap>
void threeTo32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += size_t(x) * 3;
    for (int32_t i = 0; i < w; i++, s += 3, d += 4) {
        d[0] = Swap ? s[2] : s[0];
        d[1] = s[1];
        d[2] = Swap ? s[0] : s[2];
        d[3] = 0xFF;
    }
}

// Exchanges the first and third byte of each word; the fourth is kept or set to 0xFF.
template <bool OpaqueFourth>
void swap32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    s += size_t(x) * 4;
    for (int32_t i = 0; i < w; i++) {
        uint32_t v = load32(s + 4 * size_t(i));
        // Green stays while the outer bytes trade places: 0x04030201 gives 0x00010203 here, and
        // the next line adds 0x04 or 0xFF on top.
        uint32_t out = (v & 0x0000FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        out |= OpaqueFourth ? 0xFF000000u : (v & 0xFF000000u);
        store32(d + 4 * size_t(i), out);
    }
}

void monoTo32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t*)
{
    for (int32_t i = 0; i < w; i++) {
        int32_t bit = x + i;
        // The leftmost pixel is the top bit of its byte. Bit 9, for example, is tested in byte 1
        // with mask 0x40.
        bool set = s[bit / 8] & (0x80 >> (bit % 8));
        store32(d + 4 * size_t(i), set ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

void nibbleTo32(const uint8_t* s, int32_t x, uint8_t* d, int32_t w, const uint8_t* pal)
{
    for (int32_t i = 0; i < w; i++) {
        int32_t n = x + i;
        // Even pixels take the high nibble and odd ones the low: byte 0x1F yields index 1, then
        // 15.
        uint32_t index = (n % 2) ? s[n / 2] & 0x0F : s[n / 2] >> 4;
        std::memcpy(d + 4 * size_t(i), pal + 4 * index, 4);
    }
}

template <bool Dst565>
RowFn eightTo16(bool abgr)
{
    return abgr ? paletteTo16<Dst565, true> : paletteTo16<Dst565, false>;
}

Plan planFrom8(uint32_t dst, const uint8_t* palette)
{
    // This comes before the choice of converter, so even a plain 8-bit to 8-bit copy, which never
    // reads the palette, is refused without one.
    if (!palette) return Plan();
    uint32_t bytes = hrdp_format_bytes(dst), depth = hrdp_format_depth(dst);
    // The indices are copied as they are; the palette is not applied.
    if (bytes == 1) return plan(copyRow<1>);
    if (bytes == 2 && depth == 15) return plan(eightTo16<false>(isABGR(dst)));
    if (bytes == 2 && depth == 16) return plan(eightTo16<true>(isABGR(dst)));
    if (bytes == 4) return plan(isABGR(dst) ? paletteTo32<true> : paletteTo32<false>);
    return Plan();
}

template <bool Src565>
Plan planFrom16(uint32_t dst, bool swap)
{
    uint32_t bytes = hrdp_format_bytes(dst), depth = hrdp_format_depth(dst);
    if (bytes == 2 && depth == 16) {
        // Only 5-6-5 to 5-6-5 of one type can be copied as raw bytes; a 5-5-5 source needs its
        // green widened.
        if (Src565 && !swap) return plan(copyRow<2>);
        return plan(swap ? sixteenTo16<Src565, true, true> : sixteenTo16<Src565, true, false>);
    }
    // 5-5-5 to 5-5-5 clears the unused top bit on the way.
    if (bytes == 2 && depth == 15) return plan(swap ? sixteenTo16<Src565, false, true> : sixteenTo16<Src565, false, false>);
    if (bytes == 4) return plan(swap ? sixteenTo32<Src565, true> : sixteenTo32<Src565, false>);
    return Plan();
}

Plan planFrom24(uint32_t dst, bool swap)
{
    uint32_t bytes = hrdp_format_bytes(dst), depth = hrdp_format_depth(dst);
    if (bytes == 2 && depth == 15) return plan(swap ? bytesTo16<3, false, true> : bytesTo16<3, false, false>);
    if (bytes == 2 && depth == 16) return plan(swap ? bytesTo16<3, true, true> : bytesTo16<3, true, false>);
    if (bytes == 3) return plan(swap ? bytesTo24<3, true> : copyRow<3>);
    if (bytes == 4) return plan(swap ? threeTo32<true> : threeTo32<false>);
    return Plan();
}

Plan planFrom32(uint32_t src, uint32_t dst, bool swap)
{
    if (hrdp_format_depth(src) != 24) return Plan(); // a source with alpha is not converted
    uint32_t bytes = hrdp_format_bytes(dst), depth = hrdp_format_depth(dst);
    // The swap argument is not consulted for 2- and 3-byte destinations: 16-bit output always
    // takes byte 2 as the high field, and 24-bit output always exchanges bytes 0 and 2. The false
    // argument also turns row reversal off.
    if (bytes == 2 && depth == 15) return plan(bytesTo16<4, false, false>, false);
    if (bytes == 2 && depth == 16) return plan(bytesTo16<4, true, false>, false);
    if (bytes == 3) return plan(bytesTo24<4, true>, false);
    if (bytes == 4 && depth == 32) return plan(swap ? swap32<false> : copyRow<4>, false);
    // With differing types the fourth byte becomes 0xFF, but with equal types it is copied: 1, 2,
    // 3, 4 gives 3, 2, 1, 0xFF or stays 1, 2, 3, 4. This is the one destination of a 32-bit source
    // that honours the flip bits.
    if (bytes == 4 && depth == 24) return plan(swap ? swap32<true> : copyRow<4>);
    return Plan();
}

Plan planFromPacked(uint32_t dst, RowFn row)
{
    // The size test goes first, so a 2-byte ABGR destination gives -1 rather than the 1 of the
    // next line.
    if (hrdp_format_bytes(dst) != 4) return Plan();
    if (isABGR(dst) || hrdp_format_flip(dst)) return nothingToWrite();
    return plan(row);
}

// Rejects null buffers and negative numbers, which would turn into huge offsets once run casts
// them to size_t. Zero sizes pass. Whether the rectangle fits its buffers cannot be seen from here
// and is up to the caller.
bool argumentsValid(const uint8_t* dst, int32_t xDst, int32_t yDst, int32_t w, int32_t h, const uint8_t* src,
                    int32_t xSrc, int32_t ySrc)
{
    return dst && src && xDst >= 0 && yDst >= 0 && w >= 0 && h >= 0 && xSrc >= 0 && ySrc >= 0;
}

// Bytes of one row of `width` pixels of a format (packed formats round up).
int32_t rowBytes(uint32_t format, int32_t width)
{
    uint32_t bytes = hrdp_format_bytes(format);
    if (bytes) return width * int32_t(bytes);
    // Three pixels take 1 byte at one bit each and 2 bytes at four bits; nine one-bit pixels take
    // 2 bytes.
    return hrdp_format_depth(format) == 1 ? (width + 7) / 8 : (width + 1) / 2;
}

int run(const Plan& p, uint8_t* dst, uint32_t dstFormat, int32_t dstStep, int32_t xDst, int32_t yDst, int32_t w,
        int32_t h, const uint8_t* src, uint32_t srcFormat, int32_t srcStep, int32_t xSrc, int32_t ySrc,
        const uint8_t* palette)
{
    // Bad arguments win over the plan's result, so they give -1 even where the plan would report 1
    // without writing.
    if (!argumentsValid(dst, xDst, yDst, w, h, src, xSrc, ySrc)) return -1;
    // An empty rectangle of an unsupported pair still gives -1, since the plan's own result is
    // returned.
    if (!p.row || w == 0 || h == 0) return p.result;
    // Negative steps must be replaced before the size_t casts below. The default covers only the
    // width, not the x offset.
    if (dstStep < 0) dstStep = rowBytes(dstFormat, w);
    if (srcStep < 0) srcStep = rowBytes(srcFormat, w);
    // Two flipped formats cancel out; rows are reversed only when exactly one side is bottom-up.
    bool reverse = p.honourFlip && hrdp_format_flip(srcFormat) != hrdp_format_flip(dstFormat);
    uint8_t* out = dst + size_t(yDst) * size_t(dstStep) + size_t(xDst) * hrdp_format_bytes(dstFormat);
    for (int32_t i = 0; i < h; i++) {
        // Reversal stays inside the rectangle: with ySrc 1 and h 3 the source rows are read as 3,
        // 2, 1.
        int32_t sy = ySrc + (reverse ? h - 1 - i : i);
        p.row(src + size_t(sy) * size_t(srcStep), xSrc, out + size_t(i) * size_t(dstStep), w, palette);
    }
    return 1;
}

} // namespace

// Expands to the caller's parameter names in the order run takes them after the plan, so each
// function using it must keep exactly these names.
#define HRDP_COPY_ARGS                                                                                              \
    pDstData, DstFormat, nDstStep, nXDst, nYDst, nWidth, nHeight, pSrcData, SrcFormat, nSrcStep, nXSrc, nYSrc

int hrdp_image1_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc)
{
    return run(planFromPacked(DstFormat, monoTo32), HRDP_COPY_ARGS, nullptr);
}

int hrdp_image4_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc, const uint8_t* palette)
{
    // Tested before the plan is made, so a missing palette gives -1 even for an ABGR destination,
    // which otherwise gives 1.
    if (!palette) return -1;
    return run(planFromPacked(DstFormat, nibbleTo32), HRDP_COPY_ARGS, palette);
}

int hrdp_image8_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc, const uint8_t* palette)
{
    return run(planFrom8(DstFormat, palette), HRDP_COPY_ARGS, palette);
}

int hrdp_image15_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc)
{
    return run(planFrom16<false>(DstFormat, !sameType(SrcFormat, DstFormat)), HRDP_COPY_ARGS, nullptr);
}

int hrdp_image16_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc)
{
    return run(planFrom16<true>(DstFormat, !sameType(SrcFormat, DstFormat)), HRDP_COPY_ARGS, nullptr);
}

int hrdp_image24_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc)
{
    return run(planFrom24(DstFormat, !sameType(SrcFormat, DstFormat)), HRDP_COPY_ARGS, nullptr);
}

int hrdp_image32_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc)
{
    return run(planFrom32(SrcFormat, DstFormat, !sameType(SrcFormat, DstFormat)), HRDP_COPY_ARGS, nullptr);
}

int hrdp_image_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                    int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                    int32_t nXSrc, int32_t nYSrc, const uint8_t* palette)
{
    uint32_t depth = hrdp_format_depth(SrcFormat);
    // The byte count is the bits per pixel divided by 8 and rounded down, so 1- and 4-bit formats
    // both land in case 0 and the depth tells them apart.
    switch (hrdp_format_bytes(SrcFormat)) {
    case 0:
        if (depth == 1) return hrdp_image1_copy(HRDP_COPY_ARGS);
        if (depth == 4) return hrdp_image4_copy(HRDP_COPY_ARGS, palette);
        return -1;
    case 1:
        return hrdp_image8_copy(HRDP_COPY_ARGS, palette);
    case 2:
        if (depth == 15) return hrdp_image15_copy(HRDP_COPY_ARGS);
        if (depth == 16) return hrdp_image16_copy(HRDP_COPY_ARGS);
        return -1;
    case 3:
        return hrdp_image24_copy(HRDP_COPY_ARGS);
    case 4:
        return hrdp_image32_copy(HRDP_COPY_ARGS);
    default:
        return -1;
    }
}

int hrdp_image_move(uint8_t* pData, uint32_t Format, int32_t nStep, int32_t nXDst, int32_t nYDst, int32_t nWidth,
                    int32_t nHeight, int32_t nXSrc, int32_t nYSrc)
{
    uint32_t bytes = hrdp_format_bytes(Format);
    // Formats of less than a byte per pixel are refused because the offsets below are counted in
    // whole bytes.
    if (!pData || bytes == 0 || !argumentsValid(pData, nXDst, nYDst, nWidth, nHeight, pData, nXSrc, nYSrc)) return -1;
    if (nStep < 0) nStep = nWidth * int32_t(bytes);
    size_t length = size_t(nWidth) * bytes;
    // Rows go bottom-up when the source lies above the destination, so no row is read after it was overwritten.
    bool bottomUp = nYSrc < nYDst;
    for (int32_t i = 0; i < nHeight; i++) {
        int32_t row = bottomUp ? nHeight - 1 - i : i;
        // Row order alone does not cover a sideways move, where source and destination overlap
        // within one row; that rests on YMoveBytes coping with overlapping ranges, so memcpy
        // cannot replace it.
        YMoveBytes(pData + size_t(nYDst + row) * size_t(nStep) + size_t(nXDst) * bytes,
                     pData + size_t(nYSrc + row) * size_t(nStep) + size_t(nXSrc) * bytes, length);
    }
    return 1;
}

int hrdp_image_fill(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                    int32_t nWidth, int32_t nHeight, uint32_t color)
{
    // The result is 0 whether or not anything was filled, so callers cannot tell the cases apart.
    if (hrdp_format_bytes(DstFormat) != 4 || !pDstData || nXDst < 0 || nYDst < 0 || nWidth <= 0 || nHeight <= 0)
        return 0;
    if (nDstStep < 0) nDstStep = nWidth * 4;
    // Rows on a word boundary go through wmemset, the C library's wide fill, at memset's speed.
    static_assert(sizeof(wchar_t) == 4, "a wide character holds one 32-bit pixel");
    wchar_t wide;
    // Copying the bytes keeps the colour's bit pattern whether wchar_t is signed or not.
    std::memcpy(&wide, &color, sizeof wide);
    for (int32_t y = 0; y < nHeight; y++) {
        uint8_t* row = pDstData + size_t(nYDst + y) * size_t(nDstStep) + size_t(nXDst) * 4;
        // Decided anew for each row, because a step that is not a multiple of 4 shifts the
        // alignment: with step 13 an aligned row is followed by one that is off by 1.
        if ((reinterpret_cast<uintptr_t>(row) & 3) == 0) {
            std::wmemset(reinterpret_cast<wchar_t*>(row), wide, size_t(nWidth));
            continue;
        }
        for (int32_t x = 0; x < nWidth; x++) store32(row + 4 * size_t(x), color);
    }
    return 0;
}
