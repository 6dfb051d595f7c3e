// The progressive codec's inverse wavelet, reduce-extrapolate: a 64 x 64 component from bands of
// 33 low and 31 high samples at level 1, 17 and 16 at level 2, 9 and 8 at level 3, every band
// stored row by row after the one before (HL, LH, HH, then the next level's block in place of LL).

#include "RDP/codec/Progressive.h"

#include <algorithm>
#include <cstddef>

namespace {

int32_t progressiveHalf(int32_t v)
{
    return v / 2; // toward zero
}

// One line of nL low and nH high samples to nL + nH samples: the even outputs from the lows and
// their neighbouring highs first, then the odd ones between them. Sums are exact within the line;
// divisions by 2 truncate toward zero; every stored sample wraps to 16 bits.
void progressiveIdwtLine(const int16_t* low, const int16_t* high, int16_t* out, int nL, int nH)
{
    int32_t even[33];
    even[0] = low[0] - high[0];
    for (int k = 1; k < nH; k++)
        even[k] = low[k] - progressiveHalf(high[k - 1] + high[k]);
    even[nH] = nL == nH + 2 ? low[nH] - progressiveHalf(high[nH - 1]) : low[nH] - high[nH - 1];
    for (int j = 0; j < nH; j++) {
        out[2 * j] = int16_t(uint16_t(uint32_t(even[j])));
        out[2 * j + 1] = int16_t(uint16_t(uint32_t(2 * high[j] + progressiveHalf(even[j] + even[j + 1]))));
    }
    out[2 * nH] = int16_t(uint16_t(uint32_t(even[nH])));
    if (nL == nH + 2) out[2 * nH + 1] = int16_t(uint16_t(uint32_t(progressiveHalf(even[nH] + low[nH + 1]))));
}

// The same rule down the columns of n-wide rows, row by row, so each step runs over contiguous
// samples: low rows at `low`, high rows at `high`, output rows at `out`.
void progressiveIdwtColumns(const int16_t* low, const int16_t* high, int16_t* out, int n, int nL, int nH)
{
    int32_t previous[64], next[64];
    auto row = [n](auto* base, int r) { return base + r * n; };
    auto store = [](int16_t* to, const int32_t* from, int count) {
        for (int c = 0; c < count; c++)
            to[c] = int16_t(uint16_t(uint32_t(from[c])));
    };
    for (int c = 0; c < n; c++)
        previous[c] = row(low, 0)[c] - row(high, 0)[c];
    store(row(out, 0), previous, n);
    for (int j = 0; j < nH; j++) {
        const int16_t* h = row(high, j);
        const int16_t* l = row(low, j + 1);
        if (j + 1 < nH) {
            const int16_t* h1 = row(high, j + 1);
            for (int c = 0; c < n; c++)
                next[c] = l[c] - progressiveHalf(h[c] + h1[c]);
        } else if (nL == nH + 2) {
            for (int c = 0; c < n; c++)
                next[c] = l[c] - progressiveHalf(h[c]);
        } else {
            for (int c = 0; c < n; c++)
                next[c] = l[c] - h[c];
        }
        int16_t* odd = row(out, 2 * j + 1);
        for (int c = 0; c < n; c++)
            odd[c] = int16_t(uint16_t(uint32_t(2 * h[c] + progressiveHalf(previous[c] + next[c]))));
        store(row(out, 2 * j + 2), next, n);
        std::copy(next, next + n, previous);
    }
    if (nL == nH + 2) {
        const int16_t* l = row(low, nH + 1);
        int16_t* last = row(out, 2 * nH + 1);
        for (int c = 0; c < n; c++)
            last[c] = int16_t(uint16_t(uint32_t(progressiveHalf(previous[c] + l[c]))));
    }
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
        progressiveIdwtLine(ll + row * nL, hl + row * nH, scratch + row * n, nL, nH);
    for (int row = 0; row < nH; row++)
        progressiveIdwtLine(lh + row * nL, hh + row * nH, scratch + (nL + row) * n, nL, nH);
    progressiveIdwtColumns(scratch, scratch + nL * n, block, n, nL, nH);
}

} // namespace

void progressive_rfx_dwt_2d_inverse(int16_t* buffer, int16_t* scratch)
{
    progressiveIdwtLevel(buffer + 3807, scratch, 9, 8);
    progressiveIdwtLevel(buffer + 3007, scratch, 17, 16);
    progressiveIdwtLevel(buffer, scratch, 33, 31);
}
