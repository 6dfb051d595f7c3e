// The progressive codec's inverse wavelet, reduce-extrapolate: a 64 x 64 component from bands of
// 33 low and 31 high samples at level 1, 17 and 16 at level 2, 9 and 8 at level 3, every band
// stored row by row after the one before (HL, LH, HH, then the next level's bands and at last LL3).
// The coefficients are only read: each level's block goes to scratch room, the last to the output.

#include "RDP/codec/Progressive.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Every sum of a pass whose inputs lie within -8192..8191 stays within 16 bits: the even samples
// reach twice that and the odd ones four times. Such a pass runs eight samples at a time in 16-bit
// lanes and gives exactly what the 32-bit code above gives; any other input (only a damaged
// stream makes one) takes the 32-bit code. The passes note the range of what they write, so the
// next pass knows without reading it again.
struct NarrowRange {
    __m128i least = _mm_setzero_si128(), most = _mm_setzero_si128();
    void add(__m128i v) { least = _mm_min_epi16(least, v), most = _mm_max_epi16(most, v); }
    void add(const NarrowRange& r) { least = _mm_min_epi16(least, r.least), most = _mm_max_epi16(most, r.most); }
    bool narrow() const
    {
        const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(least, _mm_set1_epi16(-8192)),
                                             _mm_cmpgt_epi16(most, _mm_set1_epi16(8191)));
        return _mm_movemask_epi8(outside) == 0;
    }
};

__m128i narrowLoad(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void narrowStore(int16_t* p, __m128i v, NarrowRange& range)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    range.add(v);
}

bool progressiveNarrow(const int16_t* values, int count)
{
    NarrowRange a, b;
    int i = 0;
    for (; i + 16 <= count; i += 16)
        a.add(narrowLoad(values + i)), b.add(narrowLoad(values + i + 8));
    for (; i < count; i++)
        a.add(_mm_set1_epi16(values[i]));
    return a.narrow() && b.narrow();
}

// v / 2 toward zero in each lane.
__m128i narrowHalf(__m128i v)
{
    return _mm_srai_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 15)), 1);
}

// Lanes 1..7 of v as lanes 0..6, lane 0 of next as lane 7.
__m128i narrowFollowing(__m128i v, __m128i next)
{
    return _mm_or_si128(_mm_srli_si128(v, 2), _mm_slli_si128(next, 14));
}

// progressiveIdwtLine for narrow inputs, the samples kept in registers between the even and the odd
// step. The first even sample is low[0] - (2 high[0]) / 2, the general rule with high[0] standing
// in for the missing high[-1]. With nL = nH + 2 the last block's high lane 7 (past the line) is 0:
// the general rules then give the even sample at nH and the odd one after it.
template <int nL, int nH> void narrowIdwtLine(const int16_t* low, const int16_t* high, int16_t* out, NarrowRange& outRange)
{
    NarrowRange range; // in registers while the line runs
    static_assert(nL == nH + 1 ? nH % 8 == 0 : nL == nH + 2 && nH % 8 == 7);
    constexpr int blocks = (nH + 7) / 8;
    __m128i h[blocks], even[blocks];
    for (int b = 0; b < blocks; b++) {
        const __m128i before = b ? narrowLoad(high + 8 * b - 1) : __m128i();
        if (nL == nH + 2 && b == blocks - 1)
            h[b] = _mm_srli_si128(before, 2); // lanes 0..6, then 0
        else
            h[b] = narrowLoad(high + 8 * b);
        const __m128i previous = b ? before : _mm_insert_epi16(_mm_slli_si128(h[0], 2), high[0], 0);
        even[b] = _mm_sub_epi16(narrowLoad(low + 8 * b), narrowHalf(_mm_add_epi16(previous, h[b])));
    }
    const int16_t after = int16_t(nL == nH + 2 ? low[nH + 1] : low[nH] - high[nH - 1]);
    for (int b = 0; b < blocks; b++) {
        const __m128i next = narrowFollowing(even[b], b + 1 < blocks ? even[b + 1] : _mm_cvtsi32_si128(after));
        const __m128i odd = _mm_add_epi16(_mm_add_epi16(h[b], h[b]), narrowHalf(_mm_add_epi16(even[b], next)));
        narrowStore(out + 16 * b, _mm_unpacklo_epi16(even[b], odd), range);
        narrowStore(out + 16 * b + 8, _mm_unpackhi_epi16(even[b], odd), range);
    }
    if (nL == nH + 1) {
        out[2 * nH] = after;
        range.add(_mm_set1_epi16(after));
    }
    outRange.add(range);
}

// Blocks of eight from 0 over count (at least 8) samples, the last one moved back to end at count:
// it repeats a few samples with the same result rather than reading past them.
template <class Step> void narrowBlocks(int count, Step step)
{
    for (int i = 0;; i += 8) {
        i = std::min(i, count - 8);
        step(i);
        if (i == count - 8) return;
    }
}

// progressiveIdwtColumns for narrow inputs: the even output rows first, then the odd ones from
// the rows above and below them.
template <int nL, int nH> void narrowIdwtColumns(const int16_t* low, const int16_t* high, int16_t* out, NarrowRange& outRange)
{
    NarrowRange range;
    constexpr int n = nL + nH;
    auto row = [](auto* base, int r) { return base + r * n; };
    for (int k = 0; k < nH; k++) {
        const int16_t *l = row(low, k), *h = row(high, k), *before = row(high, k ? k - 1 : 0);
        int16_t* even = row(out, 2 * k);
        narrowBlocks(n, [&](int c) {
            narrowStore(even + c,
                        _mm_sub_epi16(narrowLoad(l + c), narrowHalf(_mm_add_epi16(narrowLoad(before + c), narrowLoad(h + c)))),
                        range);
        });
    }
    const int16_t *lastLow = row(low, nH), *lastHigh = row(high, nH - 1);
    int16_t* last = row(out, 2 * nH);
    narrowBlocks(n, [&](int c) {
        const __m128i hv = narrowLoad(lastHigh + c);
        narrowStore(last + c, _mm_sub_epi16(narrowLoad(lastLow + c), nL == nH + 2 ? narrowHalf(hv) : hv), range);
    });
    for (int j = 0; j < nH; j++) {
        const int16_t *h = row(high, j), *above = row(out, 2 * j), *below = row(out, 2 * j + 2);
        int16_t* odd = row(out, 2 * j + 1);
        narrowBlocks(n, [&](int c) {
            const __m128i hv = narrowLoad(h + c);
            narrowStore(odd + c,
                        _mm_add_epi16(_mm_add_epi16(hv, hv), narrowHalf(_mm_add_epi16(narrowLoad(above + c), narrowLoad(below + c)))),
                        range);
        });
    }
    if (nL == nH + 2) {
        const int16_t* extra = row(low, nH + 1);
        int16_t* odd = row(out, 2 * nH + 1);
        narrowBlocks(n, [&](int c) {
            narrowStore(odd + c, narrowHalf(_mm_add_epi16(narrowLoad(last + c), narrowLoad(extra + c))), range);
        });
    }
    outRange.add(range);
}
#endif

// The row passes of one level into the scratch buffer, `line` taking (low, high, out) of each.
template <int nL, int nH, class Line>
void progressiveIdwtRows(const int16_t* bands, const int16_t* ll, int16_t* scratch, Line line)
{
    constexpr int n = nL + nH;
    const int16_t* hl = bands;
    const int16_t* lh = hl + nL * nH;
    const int16_t* hh = lh + nL * nH;
    for (int row = 0; row < nL; row++)
        line(ll + row * nL, hl + row * nH, scratch + row * n);
    for (int row = 0; row < nH; row++)
        line(lh + row * nL, hh + row * nH, scratch + (nL + row) * n);
}

// One level: HL (nH wide, nL high), LH (nL x nH) and HH (nH x nH) one after another at `bands`
// and LL (nL x nL) at `ll` in, the (nL + nH) square out, rows first through the scratch buffer.
// `narrow` says whether every input lies within -8192..8191; so does the result for the output.
template <int nL, int nH>
bool progressiveIdwtLevel(const int16_t* bands, const int16_t* ll, bool narrow, int16_t* out, int16_t* scratch)
{
    constexpr int n = nL + nH;
    auto exactLine = [](const int16_t* low, const int16_t* high, int16_t* to) {
        progressiveIdwtLine(low, high, to, nL, nH);
    };
#if defined(__SSE2__)
    NarrowRange rows, columns;
    if (narrow)
        progressiveIdwtRows<nL, nH>(bands, ll, scratch, [&rows](const int16_t* low, const int16_t* high, int16_t* to) {
            narrowIdwtLine<nL, nH>(low, high, to, rows);
        });
    else
        progressiveIdwtRows<nL, nH>(bands, ll, scratch, exactLine);
    if (narrow ? rows.narrow() : progressiveNarrow(scratch, n * n)) {
        narrowIdwtColumns<nL, nH>(scratch, scratch + nL * n, out, columns);
        return columns.narrow();
    }
    progressiveIdwtColumns(scratch, scratch + nL * n, out, n, nL, nH);
    return progressiveNarrow(out, n * n);
#else
    (void)narrow;
    progressiveIdwtRows<nL, nH>(bands, ll, scratch, exactLine);
    progressiveIdwtColumns(scratch, scratch + nL * n, out, n, nL, nH);
    return false;
#endif
}

} // namespace

void progressive_rfx_dwt_2d_inverse(const int16_t* coefficients, int16_t* out, int16_t* scratch)
{
    int16_t* level3 = scratch + 4096; // 17 x 17
    int16_t* level2 = level3 + 296;   // 33 x 33
#if defined(__SSE2__)
    const bool narrow = progressiveNarrow(coefficients, 4096);
#else
    const bool narrow = false;
#endif
    bool next = progressiveIdwtLevel<9, 8>(coefficients + 3807, coefficients + 4015, narrow, level3, scratch);
    next = progressiveIdwtLevel<17, 16>(coefficients + 3007, level3, narrow && next, level2, scratch);
    progressiveIdwtLevel<33, 31>(coefficients, level2, narrow && next, out, scratch);
}
