#pragma once
// Rectangle copy with conversion between image pixel format words, the in-buffer move and the fill.
//
// A format word: bit 30 rows stored bottom-up; bits 24-29 bits per pixel (bits 27-29 the bytes);
// bits 16-23 the type (1 ARGB: red in the third byte or the high field, 2 ABGR: blue there); four
// nibbles of alpha, red, green and blue bit counts whose sum is the depth. A negative step means
// the width times the bytes per pixel. Callers pass rectangles that lie inside both buffers.

#include <cstdint>

#define HRDP_PIXEL_FORMAT_TYPE_ARGB 1
#define HRDP_PIXEL_FORMAT_TYPE_ABGR 2

#define HRDP_PIXEL_FORMAT(flip, bpp, type, a, r, g, b)                                                              \
    ((uint32_t(flip) << 30) | (uint32_t(bpp) << 24) | (uint32_t(type) << 16) | (uint32_t(a) << 12) |               \
     (uint32_t(r) << 8) | (uint32_t(g) << 4) | uint32_t(b))

#define HRDP_PIXEL_FORMAT_XRGB32 0x20010888u
#define HRDP_PIXEL_FORMAT_XBGR32 0x20020888u
#define HRDP_PIXEL_FORMAT_ABGR32 0x20028888u
#define HRDP_PIXEL_FORMAT_RGB565 0x10010565u
#define HRDP_PIXEL_FORMAT_BGR565 0x10020565u
#define HRDP_PIXEL_FORMAT_RGB555 0x10010555u
#define HRDP_PIXEL_FORMAT_BGR555 0x10020555u

inline uint32_t hrdp_format_flip(uint32_t f)
{
    return (f >> 30) & 1;
}
inline uint32_t hrdp_format_bpp(uint32_t f)
{
    return (f >> 24) & 0x3F;
}
inline uint32_t hrdp_format_bytes(uint32_t f)
{
    return (f >> 27) & 0x7;
}
inline uint32_t hrdp_format_type(uint32_t f)
{
    return (f >> 16) & 0xFF;
}
inline uint32_t hrdp_format_depth(uint32_t f)
{
    return ((f >> 12) & 0xF) + ((f >> 8) & 0xF) + ((f >> 4) & 0xF) + (f & 0xF);
}

// 1 on success (also for an empty rectangle), -1 for an unsupported pair or bad arguments, with
// nothing written. An 8-bit source needs its palette of 256 entries of 4 bytes (blue, green, red,
// unused); a 4-bit one a palette of 16 little-endian 32-bit values.
int hrdp_image_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                    int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                    int32_t nXSrc, int32_t nYSrc, const uint8_t* palette);
int hrdp_image1_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc);
int hrdp_image4_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc, const uint8_t* palette);
int hrdp_image8_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                     int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                     int32_t nXSrc, int32_t nYSrc, const uint8_t* palette);
int hrdp_image15_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc);
int hrdp_image16_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc);
int hrdp_image24_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc);
int hrdp_image32_copy(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                      int32_t nWidth, int32_t nHeight, const uint8_t* pSrcData, uint32_t SrcFormat, int32_t nSrcStep,
                      int32_t nXSrc, int32_t nYSrc);

// Moves a rectangle within one buffer, overlap-safe; 1, or -1 for a format without whole bytes.
int hrdp_image_move(uint8_t* pData, uint32_t Format, int32_t nStep, int32_t nXDst, int32_t nYDst, int32_t nWidth,
                    int32_t nHeight, int32_t nXSrc, int32_t nYSrc);
// Fills a rectangle of a 4-byte format with color; other formats are left alone. Gives 0.
int hrdp_image_fill(uint8_t* pDstData, uint32_t DstFormat, int32_t nDstStep, int32_t nXDst, int32_t nYDst,
                    int32_t nWidth, int32_t nHeight, uint32_t color);
