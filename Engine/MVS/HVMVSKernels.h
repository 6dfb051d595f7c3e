#pragma once
// The transform kernels of the MVS codec, shared with the YVS decoder: dequantisation with the
// 16-bit fixed-point inverse DCT, and the conversion of three sample blocks (Y, Cb, Cr) into one
// 8 by 8 block of 32-bit pixels. Every sum saturates to 16 bits except where a step says it wraps;
// the exported kernels use eight 16-bit vector lanes (SSE2 on x86-64), the portable ones give the
// same bits on any processor and are what other processors run under the exported names.
//
// Blocks: coefficients and samples are 64 int16 in rows of 8 (row = vertical frequency or
// position); a quantisation table holds 64 uint16 entries (16 times the table byte); a pixel
// block is 64 pixels of 4 bytes, R, G, B, 255 (xrgb) or B, G, R, 255 (xbgr) in memory.

#include <cstdint>

// The seven inverse-DCT constants C1, S1, C2, S2, C3, C4, C5, each repeated in eight lanes.
struct alignas(16) HVMVSIDCTConstants {
    int16_t lanes[7][8];
};
// The colour constants 8192, 18734, -22554, -14942, 26345 and 32, each repeated in eight lanes.
struct alignas(16) HVMVSColorConstants {
    int16_t lanes[6][8];
};

extern const HVMVSIDCTConstants kHVMVSIDCTConstants;
extern const HVMVSColorConstants kHVMVSColorConstants;

using HVMVSIDCTKernel = void (*)(const uint16_t* quantization, const int16_t* coefficients, int16_t* samples,
                                 const HVMVSIDCTConstants* constants);
// Samples: the Y, Cb and Cr blocks one after another (192 values).
using HVMVSConvertKernel = void (*)(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants);

extern "C" {
void mvs_opt_jpeg_idct_x86_64(const uint16_t* quantization, const int16_t* coefficients, int16_t* samples,
                              const HVMVSIDCTConstants* constants);
void mvs_opt_ycc_xrgb_convert_x86_64(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants);
void mvs_opt_ycc_xbgr_convert_x86_64(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants);
}

// Portable versions, bit for bit the same results.
void mvs_jpeg_idct_portable(const uint16_t* quantization, const int16_t* coefficients, int16_t* samples,
                            const HVMVSIDCTConstants* constants);
void mvs_ycc_xrgb_convert_portable(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants);
void mvs_ycc_xbgr_convert_portable(const int16_t* samples, uint8_t* pixels, const HVMVSColorConstants* constants);
