#pragma once
// The integer 5/3 lifting wavelet of RemoteFX and the differential coding of its lowest band.
//
// A component is 4096 signed 16-bit coefficients: HL1 (32 x 32) at 0, LH1 at 1024, HH1 at 2048,
// HL2 (16 x 16) at 3072, LH2 at 3328, HH2 at 3584, HL3 (8 x 8) at 3840, LH3 at 3904, HH3 at 3968
// and LL3 at 4032, each band row by row. The transforms work in place with a scratch buffer of
// 4096 values; sums are formed in 32 bits and every stored result wraps to 16 bits.

#include <cstdint>

// Offsets of the bands in a component.
#define RFX_BAND_HL1 0
#define RFX_BAND_LH1 1024
#define RFX_BAND_HH1 2048
#define RFX_BAND_HL2 3072
#define RFX_BAND_LH2 3328
#define RFX_BAND_HH2 3584
#define RFX_BAND_HL3 3840
#define RFX_BAND_LH3 3904
#define RFX_BAND_HH3 3968
#define RFX_BAND_LL3 4032

// The three inverse levels: the 64 x 64 component comes out row by row.
void rfx_dwt_2d_inverse(int16_t* buffer, int16_t* scratch);
// The three forward levels, the inverse's mirror (not its exact inverse: the forward halves the
// high-pass values and rounds its updates differently).
void rfx_dwt_2d_forward(int16_t* buffer, int16_t* scratch);

// One level on the block at `block`: four w x w bands HL, LH, HH, LL in, a 2w x 2w block out (and
// the mirror). w is 8, 16 or 32.
void rfx_dwt_inverse_level(int16_t* block, int16_t* scratch, int w);
void rfx_dwt_forward_level(int16_t* block, int16_t* scratch, int w);

// Running sums over the values (count 1 or less: unchanged), and back to differences.
void rfx_ll3_delta_decode(int16_t* values, int count);
void rfx_ll3_delta_encode(int16_t* values, int count);
