/*
 * Decodes a planar bitmap stream into a caller's surface, and creates and frees the context whose
 * buffers the encoder works in. planar_decompress first has readPlanes take the header and every
 * plane, and only a stream that passes whole reaches writePlanes, which interleaves the planes
 * into 32-bit pixels and undoes colour loss. A four-byte destination is written directly, while
 * others go through the context's scratch buffer and an image copy. The scratch buffer is the only
 * part of the context that decoding uses, and it is kept between calls, so two decodes must not
 * share a context at the same time.
 */
#include "RDP/codec/Planar.h"

#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/PlanarPlanes.h"
#include "RDP/codec/Primitives.h"
#include "RDP/portability/WinHeap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Larger pictures than this are no planar bitmap: their 32-bit rows would not fit an int.
const uint64_t kMaxPixels = uint64_t(INT32_MAX) / 4;

// The planes of a stream, read (RLE ones decoded), and how to take them; false when the stream is
// not exactly its planes (and the pad byte of raw planes).
struct PlaneLayout {
    PlaneLayout(uint32_t width, uint32_t height) : planes(width, height) {}
    // Holds pointers, not pixels: raw planes point into the source stream and RLE ones into
    // storage the thread reuses. The layout must be written out before the stream goes away or the
    // thread reads another picture.
    PlanarPlaneReader planes;
    bool alpha = true;
    uint32_t colorLoss = 0;
};

// Needs size of at least 1 for the header byte. Each reader returns the bytes it took, never more
// than it was offered, so size - at cannot wrap.
bool readPlanes(const uint8_t* src, uint32_t size, PlaneLayout& layout)
{
    uint8_t header = src[0];
    layout.colorLoss = header & PLANAR_FORMAT_HEADER_CLL_MASK;
    const bool rle = header & PLANAR_FORMAT_HEADER_RLE;
    layout.alpha = !(header & PLANAR_FORMAT_HEADER_NA);
    // Chroma subsampling is not decoded, with or without colour loss.
    if (header & PLANAR_FORMAT_HEADER_CS) return false;
    uint64_t at = 1;
    // Without alpha, plane 0 is not read and writePlanes fills that byte with 0xFF.
    for (int p = layout.alpha ? 0 : 1; p < 4; p++) {
        int64_t n = rle ? layout.planes.readRle(p, src + at, size - at) : layout.planes.readRaw(p, src + at, size - at);
        if (n < 0) return false;
        at += uint64_t(n);
    }
    // A raw 2 × 2 picture without alpha is 1 + 3 × 4 = 13 bytes, or 14 with the pad byte.
    if (!rle && at + 1 == size) at++;
    return at == size;
}

// The new buffer is obtained before the old one is freed, so a failure leaves the context as it
// was. The old contents are not carried over.
bool growScratch(BITMAP_PLANAR_CONTEXT* planar, uint64_t bytes)
{
    if (planar->TempBuffer && planar->TempSize >= bytes) return true;
    auto* buffer = static_cast<uint8_t*>(_aligned_malloc(size_t(bytes), 16));
    if (!buffer) return false;
    _aligned_free(planar->TempBuffer);
    planar->TempBuffer = buffer;
    planar->TempSize = uint32_t(bytes);
    return true;
}

void writePlanes(const PlaneLayout& layout, uint8_t* base, ptrdiff_t step, uint32_t width, uint32_t height, bool vFlip)
{
    // Indexed by plane: alpha goes to byte 3 of a pixel, red to 2, green to 1 and blue to 0.
    static const int channels[4] = {3, 2, 1, 0};
    // A flip starts at the last row and steps backwards; the height test keeps an empty picture
    // from pointing before base.
    uint8_t* row0 = vFlip && height ? base + (ptrdiff_t(height) - 1) * step : base;
    ptrdiff_t rowStep = vFlip ? -step : step;
    layout.planes.write(channels, true, row0, rowStep);
    // Works in place over the finished rows, so it starts from base with the plain step whether
    // flipped or not.
    if (layout.colorLoss)
        primitives_get()->ycocg_to_bgrx32(base, int32_t(step), base, int32_t(step), width, height,
                                          uint8_t(layout.colorLoss), layout.alpha, false);
}

} // namespace

BITMAP_PLANAR_CONTEXT* hrdp_bitmap_planar_context_new(uint32_t flags, uint32_t maxWidth, uint32_t maxHeight)
{
    uint64_t planeSize = uint64_t(maxWidth) * maxHeight;
    if (planeSize > kMaxPixels) return nullptr;
    // Zeroed memory lets the free function take a half-built context, and starts TempBuffer as
    // null.
    auto* c = static_cast<BITMAP_PLANAR_CONTEXT*>(std::calloc(1, sizeof(BITMAP_PLANAR_CONTEXT)));
    if (!c) return nullptr;
    c->AllowSkipAlpha = flags & PLANAR_FORMAT_HEADER_NA;
    c->AllowRunLengthEncoding = flags & PLANAR_FORMAT_HEADER_RLE;
    c->AllowColorSubsampling = flags & PLANAR_FORMAT_HEADER_CS;
    c->ColorLossLevel = flags & PLANAR_FORMAT_HEADER_CLL_MASK;
    c->AllowDynamicColorFidelity = c->ColorLossLevel != 0;
    c->maxWidth = maxWidth;
    c->maxHeight = maxHeight;
    c->maxPlaneSize = uint32_t(planeSize);
    size_t all = size_t(planeSize) * 4;
    c->planesBuffer = static_cast<uint8_t*>(std::calloc(all ? all : 1, 1));
    c->deltaPlanesBuffer = static_cast<uint8_t*>(std::calloc(all ? all : 1, 1));
    c->rlePlanesBuffer = static_cast<uint8_t*>(std::calloc(all ? all : 1, 1));
    if (!c->planesBuffer || !c->deltaPlanesBuffer || !c->rlePlanesBuffer) {
        hrdp_bitmap_planar_context_free(c);
        return nullptr;
    }
    for (int i = 0; i < 4; i++) {
        // Four equal slices of one allocation, so only the buffers are ever freed, not the planes.
        c->planes[i] = c->planesBuffer + size_t(planeSize) * i;
        c->deltaPlanes[i] = c->deltaPlanesBuffer + size_t(planeSize) * i;
        c->rlePlanes[i] = c->rlePlanesBuffer + size_t(planeSize) * i;
    }
    return c;
}

bool hrdp_bitmap_planar_context_reset(BITMAP_PLANAR_CONTEXT* context)
{
    return context != nullptr;
}

void hrdp_bitmap_planar_context_free(BITMAP_PLANAR_CONTEXT* context)
{
    if (!context) return;
    std::free(context->planesBuffer);
    std::free(context->deltaPlanesBuffer);
    std::free(context->rlePlanesBuffer);
    _aligned_free(context->TempBuffer);
    std::free(context);
}

int planar_decompress(BITMAP_PLANAR_CONTEXT* planar, const uint8_t* pSrcData, uint32_t SrcSize, uint8_t** ppDstData,
                      uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst, int32_t nWidth,
                      int32_t nHeight, bool vFlip)
{
    if (!planar || !pSrcData || !ppDstData || SrcSize < 1 || nWidth < 0 || nHeight < 0 || nXDst < 0 || nYDst < 0)
        return -1;
    uint32_t width = uint32_t(nWidth), height = uint32_t(nHeight);
    // Keeps pixels × 4 within INT32_MAX, so the sizes and steps computed below fit their types.
    if (uint64_t(width) * height > kMaxPixels) return -1;
    PlaneLayout layout(width, height);
    if (!readPlanes(pSrcData, SrcSize, layout)) return -1;

    uint64_t pixels = uint64_t(width) * height;
    if (!*ppDstData) {
        *ppDstData = static_cast<uint8_t*>(_aligned_malloc(size_t(pixels ? pixels * 4 : 16), 16));
        if (!*ppDstData) return -1;
    }
    if (nDstStep < 0) nDstStep = nWidth * 4;
    if (hrdp_format_bytes(DstFormat) == 4) {
        uint8_t* base = *ppDstData + ptrdiff_t(nYDst) * nDstStep + ptrdiff_t(nXDst) * 4;
        writePlanes(layout, base, nDstStep, width, height, vFlip);
        return 1;
    }
    if (!growScratch(planar, pixels * 4)) return -1;
    // The flip is done here, in tightly packed rows, so the copy that follows only converts the
    // format and places the rectangle.
    writePlanes(layout, planar->TempBuffer, ptrdiff_t(width) * 4, width, height, vFlip);
    int copied = hrdp_image_copy(*ppDstData, DstFormat, nDstStep, nXDst, nYDst, nWidth, nHeight, planar->TempBuffer,
                                 HRDP_PIXEL_FORMAT_XRGB32, nWidth * 4, 0, 0, nullptr);
    return copied < 0 ? -1 : 1;
}
