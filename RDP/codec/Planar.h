#pragma once
// The planar bitmap codec (RDP 6.0 bitmap compression): alpha, red, green and blue planes, or
// luma and chroma planes with colour loss, raw or run-length encoded. The decoder serves the
// graphics pipeline's planar command; the encoder half is the library's and serves the tests.

#include <cstdint>

#define PLANAR_FORMAT_HEADER_CLL_MASK 0x07
#define PLANAR_FORMAT_HEADER_CS 0x08
#define PLANAR_FORMAT_HEADER_RLE 0x10
#define PLANAR_FORMAT_HEADER_NA 0x20

#define PLANAR_CONTROL_BYTE(nRunLength, cRawBytes) uint8_t(((cRawBytes) << 4) | (nRunLength))

struct _BITMAP_PLANAR_CONTEXT {
    uint32_t maxWidth;
    uint32_t maxHeight;
    uint32_t maxPlaneSize;

    bool AllowSkipAlpha;
    bool AllowRunLengthEncoding;
    bool AllowColorSubsampling;
    bool AllowDynamicColorFidelity;
    uint32_t ColorLossLevel;

    uint8_t* planes[4];
    uint8_t* planesBuffer;
    uint8_t* deltaPlanes[4];
    uint8_t* deltaPlanesBuffer;
    uint8_t* rlePlanes[4];
    uint8_t* rlePlanesBuffer;

    uint32_t TempSize;
    uint8_t* TempBuffer; // 32-bit pixels, 16-byte aligned
};
typedef _BITMAP_PLANAR_CONTEXT BITMAP_PLANAR_CONTEXT;

// flags: 0x20 skip alpha, 0x10 allow RLE, 0x08 allow chroma subsampling, bits 0-2 colour loss.
BITMAP_PLANAR_CONTEXT* hrdp_bitmap_planar_context_new(uint32_t flags, uint32_t maxWidth, uint32_t maxHeight);
bool hrdp_bitmap_planar_context_reset(BITMAP_PLANAR_CONTEXT* context);
void hrdp_bitmap_planar_context_free(BITMAP_PLANAR_CONTEXT* context);

// 1 on success, -1 on failure. A null *ppDstData is replaced by a new 16-byte-aligned buffer of
// width × height 32-bit pixels, owned by the caller (released with free). A negative step means
// width × 4. Every check on the stream is made before anything is written.
int planar_decompress(BITMAP_PLANAR_CONTEXT* planar, const uint8_t* pSrcData, uint32_t SrcSize, uint8_t** ppDstData,
                      uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst, int32_t nWidth,
                      int32_t nHeight, bool vFlip);

// The encoder. Planes list the image's rows from the bottom row up.
int hrdp_split_color_planes(const uint8_t* data, uint32_t format, uint32_t width, uint32_t height, int32_t scanline,
                            uint8_t* planes[4]);
// Null output: a new buffer of width × height bytes, the caller's.
uint8_t* hrdp_bitmap_planar_delta_encode_plane(const uint8_t* inPlane, uint32_t width, uint32_t height,
                                               uint8_t* outPlane);
bool hrdp_bitmap_planar_delta_encode_planes(uint8_t* const inPlanes[4], uint32_t width, uint32_t height,
                                            uint8_t* outPlanes[4]);
// *dstSize in: the room at outPlane (or 0 with a null outPlane, which allocates); out: the bytes
// written. Null when the plane does not fit.
uint8_t* hrdp_bitmap_planar_compress_plane_rle(const uint8_t* plane, uint32_t width, uint32_t height,
                                               uint8_t* outPlane, uint32_t* dstSize);
// The stream, in dstData or (when null) in a new buffer the caller frees; null on failure.
uint8_t* hrdp_bitmap_compress_planar(BITMAP_PLANAR_CONTEXT* context, const uint8_t* data, uint32_t format,
                                     uint32_t width, uint32_t height, int32_t scanline, uint8_t* dstData,
                                     uint32_t* pDstSize);
