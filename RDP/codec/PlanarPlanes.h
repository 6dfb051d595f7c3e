#pragma once
// The plane layer shared by the RDP 6.0 planar decoders: measuring RLE planes and writing raw or
// RLE planes into one byte of every 32-bit pixel of a rectangle.

#include <cstddef>
#include <cstdint>

// The size in bytes of the RLE plane at src (at most `available` bytes), or -1 when a row's
// runs do not add up to exactly the width or the plane runs past the bytes available.
int64_t planar_rle_plane_size(const uint8_t* src, size_t available, uint32_t width, uint32_t height);

// Writes a plane measured by planar_rle_plane_size into byte `channel` of each pixel. `row0` is
// the pixel row the plane's first row goes to; `step` (negative for bottom-up) leads to the next.
void planar_rle_decode_plane(const uint8_t* src, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height,
                             int channel);

// The same for a raw plane of width × height bytes.
void planar_raw_decode_plane(const uint8_t* src, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height,
                             int channel);

// Sets byte `channel` of every pixel of the rectangle.
void planar_fill_channel(uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height, int channel, uint8_t value);
