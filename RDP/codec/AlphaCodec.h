#pragma once
// The graphics pipeline's alpha codec: the alpha channel of a rectangle of a surface that keeps a
// separate alpha plane (one byte a pixel, rows of surface step / 4 bytes), sent raw or as runs.

#include <cstdint>

// Writes the bitmap's alpha values to the rectangle (x, y, width, height) of the plane. 1 on
// success; -1 for a format that is not 32-bit, a wrong signature, raw data that is not exactly
// width x height bytes, a rectangle wider than a plane row, or runs that are cut short or reach
// past the rectangle (then nothing is written). A compressed bitmap under 5 bytes changes nothing.
int alpha_decompress(unsigned char* bitmap, unsigned int length, unsigned char* plane, unsigned int x,
                     unsigned int y, unsigned int width, unsigned int height, unsigned int step,
                     unsigned int format);
