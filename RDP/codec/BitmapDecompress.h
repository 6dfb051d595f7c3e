#pragma once
// Compressed bitmaps of bitmap updates and cache-bitmap orders: interleaved RLE at 8, 15, 16 and
// 24 bits per pixel and RDP 6.0 planar streams at 32 bits, decoded into a top-down destination of
// the source depth (width × height pixels, no row padding).

#include <cstdint>

// True when the stream decoded whole. Source and destination depths must be equal. A truncated
// stream, a run past width × height, an unknown order or a 32-bit stream with colour loss gives
// false; the caller drops the bitmap. redFirst places red in byte 0 of 32-bit pixels.
bool bitmap_decompress(const uint8_t* srcData, uint8_t* dstData, int width, int height, uint32_t size, int srcBpp,
                       int dstBpp, bool redFirst);

// JPEG-compressed bitmaps are not decoded: always false.
bool jpeg_decompress(const uint8_t* input, uint8_t* output, int width, int height, int size, int bpp);
