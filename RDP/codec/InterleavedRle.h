#pragma once
// Interleaved RLE (RLE_BITMAP_STREAM) of one pixel size, decoded bottom-up: the stream's first
// row is the first row of `dst`. The buffer holds width × height pixels, rows of width pixels.

#include <cstdint>

// True when the source was used up without error, with the pixels after the last one it wrote
// zeroed; false on a truncated order, an order that would write past the buffer, or an unknown
// order byte (`dst` may then hold some of the picture, and nothing past it is written).
bool interleaved_rle_decode(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                            int bytesPerPixel, uint32_t whitePixel);

// The same decoding with the rows of `dst` top down: the stream's first row is the last row of
// `dst`. Each row is decoded straight into its place. On false `dst` may hold some of the picture.
bool interleaved_rle_decode_top_down(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel);

// The same decoding one pixel at a time, the reference the wide writes are checked against.
bool interleaved_rle_decode_portable(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel);
