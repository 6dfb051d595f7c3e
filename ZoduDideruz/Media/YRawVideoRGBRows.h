#pragma once
// One picture row of YV12 into 32-bit pixels, X (0), R, G, B from the high byte down (or B and R
// swapped): R = Y - 16 + floor(292 Cr / 256), G = Y - 16 + floor((-100 Cb - 148 Cr) / 256),
// B = Y - 16 + floor(519 Cb / 256), each clamped to 0..255, with Cb and Cr the chroma bytes less
// 128 and pixel x taking chroma x / 2. That is the 8.8 fixed-point formula of the converter: its
// luma term 256 Y - 4096 is a multiple of 256, so shifting the sum right by 8 splits exactly.
//
// The vector form converts the row's leading pixels in steps of 16 (SSE2 on x86-64; none
// elsewhere) and gives how many it did; the rest of the row is the caller's.

#include <cstdint>

int32_t rawVideoRGBRowsVector(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, bool bgr,
                              uint32_t* out);
