#include "RDP/codec/PlanarPlanes.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>
#include <vector>

namespace {

// A control byte: raw count in the high nibble, run length in the low one; a low nibble of 1 or
// 2 makes a run of 16 or 32 plus the high nibble with no raw bytes.
inline void splitControl(uint8_t control, uint32_t& raw, uint32_t& run)
{
    raw = control >> 4;
    run = control & 0x0F;
    if (run == 1 || run == 2) {
        run = (run == 1 ? 16 : 32) + raw;
        raw = 0;
    }
}

// A raw byte of a later row: the difference from the pixel above (b / 2 for even bytes,
// -(b / 2) - 1 for odd ones, which is the same as the bits of b / 2 inverted).
inline uint8_t deltaOf(uint8_t b)
{
    return uint8_t((b >> 1) ^ (0u - (b & 1u)));
}

// Row buffers reach this far past the width, so that runs can be copied in whole pieces.
constexpr size_t kPlanarRowSlack = 32;

// One row of an RLE plane into `out` (the row above in `above`, null for the first row); the
// source pointer moves past the row, and no byte at or past `end` is read. The row's runs add up
// to the width (measured before). Both rows have kPlanarRowSlack bytes past the width: segments
// are written in whole pieces, and what a piece writes past its segment the next ones write again.
void planarDecodeRleRow(const uint8_t*& src, const uint8_t* end, uint8_t* out, const uint8_t* above, uint32_t width)
{
    uint32_t x = 0;
    uint8_t last = 0;
    if (!above) {
        while (x < width) {
            uint32_t raw, run;
            splitControl(*src++, raw, run);
            for (; raw; raw--) out[x++] = last = *src++;
            std::memset(out + x, last, run);
            x += run;
        }
        return;
    }
#if defined(__SSE2__)
    // Sixteen raw bytes and runs sixteen bytes at a time, without a branch on the segment's kind,
    // while the stream holds 16 bytes past the control byte.
    const __m128i low7 = _mm_set1_epi8(0x7F), one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    while (x < width && end - src > 16) {
        uint32_t raw, run;
        splitControl(*src++, raw, run);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i half = _mm_and_si128(_mm_srli_epi16(bytes, 1), low7);
        const __m128i delta = _mm_xor_si128(half, _mm_sub_epi8(zero, _mm_and_si128(bytes, one)));
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(up, delta));
        if (raw) last = deltaOf(src[raw - 1]);
        src += raw;
        x += raw;
        const __m128i add = _mm_set1_epi8(char(last));
        for (uint32_t i = 0; i < run; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + i), _mm_add_epi8(a, add));
        }
        x += run;
    }
#endif
    while (x < width) {
        uint32_t raw, run;
        splitControl(*src++, raw, run);
        for (; raw; raw--, x++) out[x] = uint8_t(above[x] + (last = deltaOf(*src++)));
        if (last == 0) {
            for (uint32_t i = 0; i < run; i += kPlanarRowSlack)
                std::memcpy(out + x + i, above + x + i, kPlanarRowSlack);
        } else {
            for (uint32_t i = 0; i < run; i++) out[x + i] = uint8_t(above[x + i] + last);
        }
        x += run;
    }
}

// Whether the next row of an RLE plane holds no raw byte but 0: then every value of a later row
// equals the one above (nothing is added to it), and the source moves past the row.
bool planarSkipUnchangedRleRow(const uint8_t*& src, uint32_t width)
{
    const uint8_t* at = src;
    uint32_t x = 0;
    while (x < width) {
        uint32_t raw, run;
        splitControl(*at++, raw, run);
        for (uint32_t i = 0; i < raw; i++)
            if (at[i] != 0) return false;
        at += raw;
        x += raw + run;
    }
    src = at;
    return true;
}

// Byte c of every pixel of the row from bytes[c].
void planarInterleaveRow(uint8_t* out, const uint8_t* const bytes[4], uint32_t width)
{
    const uint8_t* b0 = bytes[0];
    const uint8_t* b1 = bytes[1];
    const uint8_t* b2 = bytes[2];
    const uint8_t* b3 = bytes[3];
    // Whole pixels, so that the loop becomes vector code.
    for (uint32_t x = 0; x < width; x++) {
        const uint32_t pixel = uint32_t(b0[x]) | uint32_t(b1[x]) << 8 | uint32_t(b2[x]) << 16 | uint32_t(b3[x]) << 24;
        std::memcpy(out + 4 * size_t(x), &pixel, 4);
    }
}

} // namespace

int64_t planar_rle_plane_size(const uint8_t* src, size_t available, uint32_t width, uint32_t height)
{
    size_t at = 0;
    for (uint32_t y = 0; y < height; y++) {
        uint64_t filled = 0;
        while (filled < width) {
            if (at >= available) return -1;
            uint32_t raw, run;
            splitControl(src[at++], raw, run);
            filled += raw + run;
            if (filled > width || raw > available - at) return -1;
            at += raw;
        }
    }
    return int64_t(at);
}

void planar_decode_planes(const uint8_t* const planes[4], const uint8_t* end, bool rle, const int channels[4],
                          bool opaque, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height)
{
    // Per plane the row being decoded and the one above it; for a missing plane, the row of its
    // bytes (0xFF, or the ones the pixels hold).
    thread_local std::vector<uint8_t> scratch;
    const size_t rowBytes = width;
    const size_t rowRoom = rowBytes + kPlanarRowSlack;
    if (scratch.size() < 9 * rowRoom) scratch.resize(9 * rowRoom);
    uint8_t* missing = scratch.data() + 8 * rowRoom;
    if (opaque) std::memset(missing, 0xFF, rowBytes);
    const uint8_t* sources[4];
    uint8_t* current[4];
    uint8_t* above[4];
    for (int p = 0; p < 4; p++) {
        sources[p] = planes[p];
        current[p] = scratch.data() + (2 * p) * rowRoom;
        above[p] = scratch.data() + (2 * p + 1) * rowRoom;
    }
    uint8_t* row = row0;
    for (uint32_t y = 0; y < height; y++, row += step) {
        const uint8_t* bytes[4];
        // Rows of a picture repeat the one above more often than not: then the pixels are copied.
        bool repeated = y > 0 && rle && opaque;
        for (int p = 0; p < 4; p++) {
            const uint8_t** target = &bytes[channels[p]];
            if (!planes[p]) {
                if (!opaque)
                    for (uint32_t x = 0; x < width; x++) missing[x] = row[4 * size_t(x) + size_t(channels[p])];
                *target = missing;
            } else if (!rle) {
                *target = planes[p] + size_t(y) * rowBytes;
            } else if (y > 0 && planarSkipUnchangedRleRow(sources[p], width)) {
                *target = above[p];
            } else {
                planarDecodeRleRow(sources[p], end, current[p], y ? above[p] : nullptr, width);
                *target = current[p];
                std::swap(current[p], above[p]);
                repeated = false;
            }
        }
        if (repeated)
            std::memcpy(row, row - step, 4 * rowBytes);
        else
            planarInterleaveRow(row, bytes, width);
    }
}
