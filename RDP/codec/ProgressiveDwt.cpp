// The progressive codec's inverse wavelet, reduce-extrapolate: a 64 x 64 component from bands of
// 33 low and 31 high samples at level 1, 17 and 16 at level 2, 9 and 8 at level 3, every band
// stored row by row after the one before (HL, LH, HH, then the next level's block in place of LL).

#include "RDP/codec/Progressive.h"

#include <cstddef>

namespace {

// One line of nL low and nH high samples (each `stride` apart) to nL + nH samples, `outStride`
// apart. Sums are exact within the line; divisions by 2 truncate toward zero, and every stored
// sample wraps to 16 bits.
void progressiveIdwtLine(const int16_t* low, const int16_t* high, size_t stride, int16_t* out,
                         size_t outStride, int nL, int nH)
{
    int32_t x[64];
    auto L = [&](int j) { return int32_t(low[size_t(j) * stride]); };
    auto H = [&](int j) { return int32_t(high[size_t(j) * stride]); };
    x[0] = L(0) - H(0);
    for (int j = 0; j <= nH - 2; j++) {
        x[2 * j + 2] = L(j + 1) - (H(j) + H(j + 1)) / 2;
        x[2 * j + 1] = 2 * H(j) + (x[2 * j] + x[2 * j + 2]) / 2;
    }
    const int n = nH;
    if (nL == nH + 2) {
        x[2 * n] = L(n) - H(n - 1) / 2;
        x[2 * n - 1] = 2 * H(n - 1) + (x[2 * n - 2] + x[2 * n]) / 2;
        x[2 * n + 1] = (x[2 * n] + L(n + 1)) / 2;
    } else {
        x[2 * n] = L(n) - H(n - 1);
        x[2 * n - 1] = 2 * H(n - 1) + (x[2 * n - 2] + x[2 * n]) / 2;
    }
    for (int i = 0; i < nL + nH; i++)
        out[size_t(i) * outStride] = int16_t(uint16_t(uint32_t(x[i])));
}

// One level on the block at `block`: HL (nH wide, nL high), LH (nL x nH), HH (nH x nH) and LL
// (nL x nL) in, the (nL + nH) square out, rows first through the scratch buffer.
void progressiveIdwtLevel(int16_t* block, int16_t* scratch, int nL, int nH)
{
    const int n = nL + nH;
    const int16_t* hl = block;
    const int16_t* lh = hl + nL * nH;
    const int16_t* hh = lh + nL * nH;
    const int16_t* ll = hh + nH * nH;
    for (int row = 0; row < nL; row++)
        progressiveIdwtLine(ll + row * nL, hl + row * nH, 1, scratch + row * n, 1, nL, nH);
    for (int row = 0; row < nH; row++)
        progressiveIdwtLine(lh + row * nL, hh + row * nH, 1, scratch + (nL + row) * n, 1, nL, nH);
    for (int column = 0; column < n; column++)
        progressiveIdwtLine(scratch + column, scratch + nL * n + column, size_t(n), block + column, size_t(n),
                            nL, nH);
}

} // namespace

void progressive_rfx_dwt_2d_inverse(int16_t* buffer, int16_t* scratch)
{
    progressiveIdwtLevel(buffer + 3807, scratch, 9, 8);
    progressiveIdwtLevel(buffer + 3007, scratch, 17, 16);
    progressiveIdwtLevel(buffer, scratch, 33, 31);
}
