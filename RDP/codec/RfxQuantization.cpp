// Quantisation of the ten bands by shifts. The factors are in the wire order of a quantisation
// set; the encoder's coefficients carry five fractional bits more than the decoder's, which the
// final shift of rfx_quantise takes off.

#include "RDP/codec/Primitives.h"
#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxDwt.h"

namespace {

struct Band {
    int offset;
    int count;
};

// LL3, LH3, HL3, HH3, LH2, HL2, HH2, LH1, HL1, HH1.
constexpr Band kBands[10] = {{RFX_BAND_LL3, 64},   {RFX_BAND_LH3, 64},   {RFX_BAND_HL3, 64},   {RFX_BAND_HH3, 64},
                             {RFX_BAND_LH2, 256},  {RFX_BAND_HL2, 256},  {RFX_BAND_HH2, 256},  {RFX_BAND_LH1, 1024},
                             {RFX_BAND_HL1, 1024}, {RFX_BAND_HH1, 1024}};

void quantiseBand(int16_t* c, int count, uint32_t factor)
{
    if (factor > 6) {
        int shift = int(factor) - 6;
        int32_t round = int32_t(1) << (shift - 1);
        for (int i = 0; i < count; i++) c[i] = int16_t((int32_t(c[i]) + round) >> shift);
    } else if (factor < 6) {
        int shift = 6 - int(factor);
        for (int i = 0; i < count; i++) c[i] = int16_t(uint16_t(uint32_t(int32_t(c[i])) << shift));
    }
}

} // namespace

void rfx_dequantise(int16_t* coefficients, const uint32_t* quantisation)
{
    primitives_table* prims = primitives_get();
    for (int b = 0; b < 10; b++) {
        // A factor of 0 would shift by -1: as the primitive treats any shift of 16 or more, the
        // band becomes zero.
        uint32_t amount = quantisation[b] >= 1 ? quantisation[b] - 1 : 16;
        int16_t* band = coefficients + kBands[b].offset;
        prims->shift_left_int16(band, amount, band, uint32_t(kBands[b].count));
    }
}

void rfx_quantise(int16_t* coefficients, const uint32_t* quantisation)
{
    for (int b = 0; b < 10; b++) quantiseBand(coefficients + kBands[b].offset, kBands[b].count, quantisation[b]);
    for (int i = 0; i < 4096; i++) coefficients[i] = int16_t((int32_t(coefficients[i]) + 16) >> 5);
}
