#pragma once
// The plane layer shared by the RDP 6.0 planar decoders: measuring RLE planes and writing raw or
// RLE planes into the 32-bit pixels of a rectangle.

#include <cstddef>
#include <cstdint>

// The size in bytes of the RLE plane at src (at most `available` bytes), or -1 when a row's
// runs do not add up to exactly the width or the plane runs past the bytes available.
int64_t planar_rle_plane_size(const uint8_t* src, size_t available, uint32_t width, uint32_t height);

// Writes the planes (raw planes of width × height bytes, or RLE planes measured by
// planar_rle_plane_size) into the pixels, row by row: planes[0] is alpha, then red, green and
// blue, and plane p goes to byte channels[p] of each pixel. Without an alpha plane (null) every
// alpha byte becomes 0xFF when `opaque`, else it keeps its value. No byte at or past `end` (the
// end of the stream the planes lie in) is read. `row0` is the pixel row the planes' first row
// goes to; `step` (negative for bottom-up) leads to the next.
void planar_decode_planes(const uint8_t* const planes[4], const uint8_t* end, bool rle, const int channels[4],
                          bool opaque, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height);
