// The GDI's bitmap object: its surface, painting onto the screen, the drawing-surface switch and
// the decoding of wire bitmaps (uncompressed, interleaved or planar, NSCodec, RemoteFX).

#include "RDP/gdi/RdpGdiBitmap.h"

#include "RDP/codec/BitmapDecompress.h"
#include "RDP/codec/ColorConversion.h"
#include "RDP/codec/Nsc.h"
#include "RDP/codec/PixelPacking.h"
#include "RDP/codec/Rfx.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/RdpGdi.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kRdpGdiBitmapTag = "graphics";
constexpr uint32_t kRdpGdiBitmapCodecNSCodec = 1;
constexpr uint32_t kRdpGdiBitmapCodecUnused = 2;
constexpr uint32_t kRdpGdiBitmapCodecRemoteFX = 3;
constexpr uint32_t kRdpGdiBitmapTile = 64;

rdpGdi* rdpGdiBitmapGdiOf(rdpInstanceContext* context)
{
    return context ? static_cast<rdpGdi*>(context->gdi) : nullptr;
}

// A row of 16-bit pixels onto a 16-bit surface of the same layout.
void rdpGdiBitmapCopyRow16(const uint8_t* from, uint8_t* to, size_t count, const void*)
{
    std::memcpy(to, from, count * 2);
}

// The stride of uncompressed bottom-up wire rows: padded to 4 bytes when the data hold the
// padding, else packed; 0 when the data are shorter than the rows.
uint64_t rdpGdiBitmapWireStride(uint32_t length, uint32_t w, uint32_t h, uint32_t pixelBytes)
{
    const uint64_t row = uint64_t(w) * pixelBytes;
    const uint64_t paddedRow = (row + 3) & ~uint64_t(3);
    if (length >= paddedRow * h) return paddedRow;
    if (length >= row * h) return row;
    return 0;
}

// Bottom-up wire rows, each padded to 4 bytes when the data hold the padding, into top-down rows
// without padding; false when the data are shorter than the rows.
bool rdpGdiBitmapFlipWireRows(const uint8_t* wire, uint32_t length, uint8_t* out, uint32_t w, uint32_t h,
                              uint32_t pixelBytes)
{
    const uint64_t row = uint64_t(w) * pixelBytes;
    const uint64_t stride = rdpGdiBitmapWireStride(length, w, h, pixelBytes);
    if (stride == 0) return false;
    // The wire is read front to back, the order in which memory streams in fastest.
    for (uint32_t y = 0; y < h; ++y) std::memcpy(out + (uint64_t(h) - 1 - y) * row, wire + y * stride, size_t(row));
    return true;
}

// Every tile of the message at its place, clipped to the bitmap; 4 bytes a pixel.
bool rdpGdiBitmapDecodeRemoteFx(rdpGdi* gdi, const uint8_t* wire, uint32_t length, uint8_t* out, uint32_t w,
                                uint32_t h)
{
    rfx_context_set_pixel_format(gdi->remoteFxDecoder, RDP_PIXEL_FORMAT_B8G8R8A8);
    RFX_MESSAGE* message = rfx_process_message(gdi->remoteFxDecoder, wire, length);
    if (!message) {
        YLog(kRdpGdiBitmapTag, gdi, kYLogLevelDebug, "gdi_Bitmap_Decompress: rfx Decompression Failed\n");
        return false;
    }
    for (uint16_t t = 0; t < message->numTiles; ++t) {
        const RFX_TILE* tile = message->tiles[t];
        if (!tile || !tile->data || tile->x >= w || tile->y >= h) continue;
        const uint32_t columns = std::min(kRdpGdiBitmapTile, w - tile->x);
        const uint32_t rows = std::min(kRdpGdiBitmapTile, h - tile->y);
        for (uint32_t i = 0; i < rows; ++i)
            std::memcpy(out + ((uint64_t(tile->y) + i) * w + tile->x) * 4, tile->data + i * kRdpGdiBitmapTile * 4,
                        size_t(columns) * 4);
    }
    rfx_message_free(gdi->remoteFxDecoder, message);
    return true;
}

uint8_t* rdpGdiBitmapConvert32(const CLRCONV* converter, const uint8_t* pixels, uint8_t* out, size_t count);
void rdpGdiBitmapConvert32InPlace(const CLRCONV* converter, uint8_t* pixels, size_t count);

// A row of 32-bit pixels onto a 32-bit surface; how is the GDI's converter.
void rdpGdiBitmapConvertRow32(const uint8_t* from, uint8_t* to, size_t count, const void* how)
{
    rdpGdiBitmapConvert32(static_cast<const CLRCONV*>(how), from, to, count);
}

bool rdpGdiBitmapDecodeNSCodec(rdpGdi* gdi, const uint8_t* wire, uint32_t length, uint8_t* out, uint32_t w,
                               uint32_t h, uint32_t bpp)
{
    if (nsc_process_message(gdi->nsCodecDecoder, uint16_t(bpp), uint16_t(w), uint16_t(h), wire, length) < 0)
        return false;
    hrdp_image_flip(gdi->nsCodecDecoder->BitmapData, out, int(w), int(h), int(bpp));
    return true;
}

// A row of 8-bit pixels onto a 16-bit surface; how is the GDI's table of the 16-bit pixels of
// index pairs (the first index in the low byte, its pixel in the low half).
void rdpGdiBitmapConvertRow8To16(const uint8_t* from, uint8_t* to, size_t count, const void* how)
{
    const uint32_t* pairs = static_cast<const uint32_t*>(how);
    // Eight pixels a step: their indexes read as one load, four look-ups, two stores.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t indexes;
        std::memcpy(&indexes, from + i, 8);
        const uint64_t low = uint64_t(pairs[indexes & 0xFFFF]) | uint64_t(pairs[(indexes >> 16) & 0xFFFF]) << 32;
        const uint64_t high = uint64_t(pairs[(indexes >> 32) & 0xFFFF]) | uint64_t(pairs[indexes >> 48]) << 32;
        std::memcpy(to + 2 * i, &low, 8);
        std::memcpy(to + 2 * i + 8, &high, 8);
    }
    // Index 0 second: the pair's low half is the one pixel.
    for (; i < count; ++i) {
        const uint16_t pixel = uint16_t(pairs[from[i]]);
        std::memcpy(to + 2 * i, &pixel, 2);
    }
}

} // namespace

rdpGdiBitmap::rdpGdiBitmap(rdpGdi* gdi, int32_t w, int32_t h)
{
    setDimensions(uint32_t(w), uint32_t(h));
    makeSurface(gdi);
}

rdpGdiBitmap::~rdpGdiBitmap()
{
    if (bitmapContext) releaseSurface(nullptr);
}

void rdpGdiBitmap::makeSurface(rdpGdi* gdi)
{
    bitmapContext = gdi_CreateCompatibleDC(gdi->baseContext);
    if (data) bitmapSurface = surfaceFromData(gdi);
    if (!bitmapSurface) {
        bitmapSurface = static_cast<GDI_BITMAP*>(gdi_CreateCompatibleBitmap(gdi->baseContext, int(width), int(height)));
        if (bitmapSurface)
            std::memset(bitmapSurface->pixels, 0, size_t(width) * height * size_t(bitmapSurface->pixel_bytes));
    }
    if (bitmapContext && bitmapSurface) gdi_SelectObject(bitmapContext, bitmapSurface);
    previousObject = nullptr;
}

// Once the surface holds the picture nothing reads the decoded pixels again (the caches blit from
// the surface, a palette change does not repaint cached bitmaps, and a bitmap update decodes anew),
// so they are not kept: a full bitmap cache would otherwise hold every picture twice. 32-bit pixels
// for a 32-bit surface are converted where they lie and become the surface's own.
GDI_BITMAP* rdpGdiBitmap::surfaceFromData(rdpGdi* gdi)
{
    GDI_BITMAP* surface = nullptr;
    if (gdi->surfaceBpp == 32 && bpp == 32 && length == uint64_t(width) * height * 4) {
        rdpGdiBitmapConvert32InPlace(gdi->colorConverter, data, size_t(width) * height);
        surface = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(int(width), int(height), 32, data));
        if (surface) data = nullptr;
    } else {
        surface = gdi_make_bitmap_from_pixels(gdi, int32_t(width), int32_t(height), int32_t(bpp), data);
    }
    std::free(data);
    data = nullptr;
    length = 0;
    return surface;
}

void rdpGdiBitmap::createSurface(rdpInstanceContext* context)
{
    if (rdpGdi* gdi = rdpGdiBitmapGdiOf(context)) makeSurface(gdi);
}

void rdpGdiBitmap::releaseSurface(rdpInstanceContext*)
{
    if (previousObject) gdi_SelectObject(bitmapContext, previousObject);
    if (bitmapSurface) gdi_DeleteObject(bitmapSurface);
    gdi_DeleteDC(bitmapContext);
    bitmapSurface = nullptr;
    bitmapContext = nullptr;
}

void rdpGdiBitmap::paintToScreen(rdpInstanceContext* context)
{
    rdpGdi* gdi = rdpGdiBitmapGdiOf(context);
    if (!gdi || !gdi->primarySurface || !bitmapContext) return;
    gdi_BitBlt(gdi->primarySurface->bitmapContext, int(left), int(top), int(right) - int(left) + 1,
               int(bottom) - int(top) + 1, bitmapContext, 0, 0, GDI_SRCCOPY);
}

bool rdpGdiBitmap::decodeData(rdpInstanceContext* context, const uint8_t* wire, uint32_t w, uint32_t h,
                              uint32_t depth, uint32_t wireLength, bool isCompressed, uint32_t codecId)
{
    rdpGdi* gdi = rdpGdiBitmapGdiOf(context);
    if (!gdi || w == 0 || h == 0 || w > rdpGdi::kMaximumSide || h > rdpGdi::kMaximumSide || depth == 0 ||
        depth > 32) {
        YLog(kRdpGdiBitmapTag, gdi, kYLogLevelDebug, "gdi_Bitmap_Decompress: bitmap %ux%u at %u bpp refused\n", w, h,
             depth);
        return false;
    }
    if (codecId == kRdpGdiBitmapCodecRemoteFX && (depth != 32 || w > kRdpGdiBitmapTile)) {
        YLog(kRdpGdiBitmapTag, gdi, kYLogLevelDebug,
             "gdi_Bitmap_Decompress: RemoteFX bitmap %ux%u at %u bpp refused\n", w, h, depth);
        return false;
    }
    const uint32_t pixelBytes = uint32_t(bytesPerPixel(int(depth)));
    const uint64_t size = uint64_t(w) * h * pixelBytes;
    // Uncompressed rows fill the whole buffer; any other decoder gets it cleared, so that what it
    // leaves out shows as black and nothing of an earlier picture.
    const bool plainRows = codecId != kRdpGdiBitmapCodecRemoteFX && codecId != kRdpGdiBitmapCodecUnused &&
                           codecId != kRdpGdiBitmapCodecNSCodec && !isCompressed;
    auto* out = static_cast<uint8_t*>(plainRows ? std::malloc(size_t(size)) : std::calloc(1, size_t(size)));
    if (!out) return false;
    bool decoded = true;
    if (codecId == kRdpGdiBitmapCodecRemoteFX) {
        decoded = rdpGdiBitmapDecodeRemoteFx(gdi, wire, wireLength, out, w, h);
    } else if (codecId == kRdpGdiBitmapCodecUnused) {
        // Nothing decodes it: the bitmap shows black.
    } else if (codecId == kRdpGdiBitmapCodecNSCodec) {
        decoded = rdpGdiBitmapDecodeNSCodec(gdi, wire, wireLength, out, w, h, depth);
    } else if (isCompressed) {
        // Decoded pixels stay in the wire's order: making the surface applies the swap of the
        // converter, and swapping here too would undo it.
        decoded = wire && bitmap_decompress(wire, out, int(w), int(h), wireLength, int(depth), int(depth), false);
        if (!decoded)
            YLog(kRdpGdiBitmapTag, gdi, kYLogLevelDebug, "gdi_Bitmap_Decompress: Bitmap Decompression Failed\n");
    } else {
        decoded = wire && rdpGdiBitmapFlipWireRows(wire, wireLength, out, w, h, pixelBytes);
        if (!decoded)
            YLog(kRdpGdiBitmapTag, gdi, kYLogLevelDebug,
                 "gdi_Bitmap_Decompress: %u bytes of data for a %ux%u bitmap at %u bpp\n", wireLength, w, h, depth);
    }
    if (!decoded) {
        std::free(out);
        return false;
    }
    std::free(data);
    data = out;
    width = w;
    height = h;
    bpp = codecId == kRdpGdiBitmapCodecRemoteFX ? 32 : depth;
    length = uint32_t(size);
    compressed = false;
    return true;
}

bool rdpGdiBitmap::paintDirect(rdpInstanceContext* context, const uint8_t* wire, uint32_t w, uint32_t h,
                               uint32_t depth, uint32_t wireLength, bool isCompressed)
{
    rdpGdi* gdi = rdpGdiBitmapGdiOf(context);
    // Whatever else is left to decodeData, which also logs what it refuses.
    if (!gdi || !gdi->primarySurface || !gdi->primarySurface->bitmapContext || !wire || isCompressed || w == 0 ||
        h == 0 || w > rdpGdi::kMaximumSide || h > rdpGdi::kMaximumSide)
        return false;
    GDI_DC* screen = gdi->primarySurface->bitmapContext;
    const int x = int(left), y = int(top), cx = int(right) - int(left) + 1, cy = int(bottom) - int(top) + 1;
    if (depth == 32 && gdi->surfaceBpp == 32) {
        if (wireLength < uint64_t(w) * h * 4) return false;
        const GdiBottomUpRows rows{wire, int64_t(w) * 4, int64_t(w), int64_t(h), 4, rdpGdiBitmapConvertRow32,
                                   gdi->colorConverter};
        return gdi_BitBltBottomUpRows(screen, x, y, cx, cy, 4, rows) == 0;
    }
    // 16-bit pixels onto a 5-6-5 screen are copied as they are.
    if (depth == 16 && gdi->surfaceBpp == 16 && !gdi->colorConverter->rgb555) {
        const uint64_t stride = rdpGdiBitmapWireStride(wireLength, w, h, 2);
        if (stride == 0) return false;
        const GdiBottomUpRows rows{wire, int64_t(stride), int64_t(w), int64_t(h), 2, rdpGdiBitmapCopyRow16, nullptr};
        return gdi_BitBltBottomUpRows(screen, x, y, cx, cy, 2, rows) == 0;
    }
    // 8-bit pixels through the palette as they are copied: no flipped copy, no converted one.
    if (depth == 8 && gdi->surfaceBpp == 16) {
        const uint64_t stride = rdpGdiBitmapWireStride(wireLength, w, h, 1);
        if (stride == 0) return false;
        const GdiBottomUpRows rows{wire, int64_t(stride), int64_t(w), int64_t(h), 1, rdpGdiBitmapConvertRow8To16,
                                   gdi->palettePairs16()};
        return gdi_BitBltBottomUpRows(screen, x, y, cx, cy, 2, rows) == 0;
    }
    return false;
}

void rdpGdiBitmap::setAsDrawingSurface(rdpInstanceContext* context, bool primary)
{
    rdpGdi* gdi = rdpGdiBitmapGdiOf(context);
    if (gdi) gdi->drawingSurface = primary ? gdi->primarySurface : this;
}

void gdi_set_drawing_surface(rdpGraphicsRegistry* registry, rdpBitmapObject* bitmap, bool primary)
{
    rdpGdi* gdi = registry ? rdpGdiBitmapGdiOf(registry->context) : nullptr;
    if (!gdi) return;
    gdi->drawingSurface = primary || !bitmap ? gdi->primarySurface : static_cast<rdpGdiBitmap*>(bitmap);
}

namespace {

template <bool Swap>
inline uint32_t rdpGdiBitmapPixel32(uint32_t v, uint32_t alpha)
{
    if (Swap) v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    return v | alpha;
}

template <bool Swap>
void rdpGdiBitmapConvert32Run(const uint8_t* __restrict pixels, uint8_t* __restrict out, size_t count, uint32_t alpha)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, pixels + 4 * i, 4);
        v = rdpGdiBitmapPixel32<Swap>(v, alpha);
        std::memcpy(out + 4 * i, &v, 4);
    }
}

template <bool Swap>
void rdpGdiBitmapConvert32Over(uint8_t* pixels, size_t count, uint32_t alpha)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, pixels + 4 * i, 4);
        v = rdpGdiBitmapPixel32<Swap>(v, alpha);
        std::memcpy(pixels + 4 * i, &v, 4);
    }
}

// 32-bit pixels to a 32-bit surface in one pass: red and blue exchanged for a surface with blue in
// the high bits, alpha made opaque when the converter asks.
uint8_t* rdpGdiBitmapConvert32(const CLRCONV* converter, const uint8_t* pixels, uint8_t* out, size_t count)
{
    if (!out) out = static_cast<uint8_t*>(std::malloc(count ? count * 4 : 1));
    if (!out) return nullptr;
    const uint32_t alpha = converter->alpha ? 0xFF000000u : 0;
    if (converter->invert)
        rdpGdiBitmapConvert32Run<true>(pixels, out, count, alpha);
    else if (alpha)
        rdpGdiBitmapConvert32Run<false>(pixels, out, count, alpha);
    else
        std::memcpy(out, pixels, count * 4);
    return out;
}

// The same conversion over the pixels where they lie.
void rdpGdiBitmapConvert32InPlace(const CLRCONV* converter, uint8_t* pixels, size_t count)
{
    const uint32_t alpha = converter->alpha ? 0xFF000000u : 0;
    if (converter->invert)
        rdpGdiBitmapConvert32Over<true>(pixels, count, alpha);
    else if (alpha)
        rdpGdiBitmapConvert32Over<false>(pixels, count, alpha);
}

} // namespace

uint8_t* gdi_convert_to_surface(rdpGdi* gdi, const uint8_t* pixels, uint8_t* out, int32_t w, int32_t h, int32_t depth)
{
    if (!pixels || w <= 0 || h <= 0) return nullptr;
    if (gdi->surfaceBpp == 32 && depth == 32)
        return rdpGdiBitmapConvert32(gdi->colorConverter, pixels, out, size_t(w) * size_t(h));
    uint8_t* converted = hrdp_image_convert(pixels, out, w, h, depth, gdi->surfaceBpp, gdi->colorConverter);
    // The converter keeps the byte order of 24- and 32-bit pixels when it widens them to 32 bits;
    // a surface whose format has blue in the high bits takes red first.
    if (converted && gdi->surfaceBpp == 32 && depth == 24 && gdi->colorConverter->invert) {
        const size_t count = size_t(w) * size_t(h);
        for (size_t i = 0; i < count; ++i) std::swap(converted[4 * i], converted[4 * i + 2]);
    }
    return converted;
}

GDI_BITMAP* gdi_make_bitmap_from_pixels(rdpGdi* gdi, int32_t w, int32_t h, int32_t depth, const uint8_t* pixels)
{
    uint8_t* converted = gdi_convert_to_surface(gdi, pixels, nullptr, w, h, depth);
    if (!converted) return nullptr;
    auto* bitmap = static_cast<GDI_BITMAP*>(gdi_CreateBitmap(w, h, gdi->surfaceBpp, converted));
    if (!bitmap) std::free(converted);
    return bitmap;
}
