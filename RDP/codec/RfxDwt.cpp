// The 5/3 lifting steps: each pass reads 16-bit values, sums them in 32 bits and stores the result
// cut to 16 bits, so wrapped sums come out as the peers' 16-bit arithmetic gives them.

#include "RDP/codec/RfxDwt.h"

namespace {

inline int16_t wrap(int32_t v)
{
    return int16_t(uint16_t(uint32_t(v)));
}

inline int32_t twice(int32_t v)
{
    return int32_t(uint32_t(v) << 1);
}

// One inverse lifting of w low and w high values (each `step` apart) into 2w outputs
// (`outStep` apart). The even outputs are made first, since each odd one reads its neighbours.
void inverseLift(const int16_t* low, const int16_t* high, int step, int16_t* out, int outStep, int w)
{
    for (int n = 0; n < w; n++) {
        int32_t hPrev = high[(n > 0 ? n - 1 : 0) * step], h = high[n * step];
        out[2 * n * outStep] = wrap(low[n * step] - ((hPrev + h + 1) >> 1));
    }
    for (int n = 0; n < w; n++) {
        int32_t left = out[2 * n * outStep];
        int32_t right = n + 1 < w ? out[(2 * n + 2) * outStep] : left;
        out[(2 * n + 1) * outStep] = wrap(twice(high[n * step]) + ((left + right) >> 1));
    }
}

// One forward lifting of 2w inputs (`step` apart) into w low and w high values. The high values
// come first, since each low one reads the two beside it.
void forwardLift(const int16_t* src, int step, int16_t* low, int16_t* high, int outStep, int w)
{
    for (int n = 0; n < w; n++) {
        int32_t even = src[2 * n * step];
        int32_t next = n + 1 < w ? src[(2 * n + 2) * step] : even;
        high[n * outStep] = wrap((src[(2 * n + 1) * step] - ((even + next) >> 1)) >> 1);
    }
    for (int n = 0; n < w; n++) {
        int32_t hPrev = high[(n > 0 ? n - 1 : 0) * outStep], h = high[n * outStep];
        low[n * outStep] = wrap(src[2 * n * step] + ((hPrev + h) >> 1));
    }
}

} // namespace

void rfx_dwt_inverse_level(int16_t* block, int16_t* scratch, int w)
{
    const int t = 2 * w;
    const int16_t* hl = block;
    const int16_t* lh = block + w * w;
    const int16_t* hh = block + 2 * w * w;
    const int16_t* ll = block + 3 * w * w;
    int16_t* L = scratch;
    int16_t* H = scratch + w * t;
    for (int row = 0; row < w; row++) {
        inverseLift(ll + row * w, hl + row * w, 1, L + row * t, 1, w);
        inverseLift(lh + row * w, hh + row * w, 1, H + row * t, 1, w);
    }
    for (int col = 0; col < t; col++) inverseLift(L + col, H + col, t, block + col, t, w);
}

void rfx_dwt_forward_level(int16_t* block, int16_t* scratch, int w)
{
    const int t = 2 * w;
    int16_t* L = scratch;
    int16_t* H = scratch + w * t;
    for (int col = 0; col < t; col++) forwardLift(block + col, t, L + col, H + col, t, w);
    int16_t* hl = block;
    int16_t* lh = block + w * w;
    int16_t* hh = block + 2 * w * w;
    int16_t* ll = block + 3 * w * w;
    for (int row = 0; row < w; row++) {
        forwardLift(L + row * t, 1, ll + row * w, hl + row * w, 1, w);
        forwardLift(H + row * t, 1, lh + row * w, hh + row * w, 1, w);
    }
}

void rfx_dwt_2d_inverse(int16_t* buffer, int16_t* scratch)
{
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL3, scratch, 8);
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL2, scratch, 16);
    rfx_dwt_inverse_level(buffer + RFX_BAND_HL1, scratch, 32);
}

void rfx_dwt_2d_forward(int16_t* buffer, int16_t* scratch)
{
    rfx_dwt_forward_level(buffer + RFX_BAND_HL1, scratch, 32);
    rfx_dwt_forward_level(buffer + RFX_BAND_HL2, scratch, 16);
    rfx_dwt_forward_level(buffer + RFX_BAND_HL3, scratch, 8);
}

void rfx_ll3_delta_decode(int16_t* values, int count)
{
    for (int i = 1; i < count; i++) values[i] = wrap(int32_t(values[i]) + values[i - 1]);
}

void rfx_ll3_delta_encode(int16_t* values, int count)
{
    for (int i = count - 1; i > 0; i--) values[i] = wrap(int32_t(values[i]) - values[i - 1]);
}
