#include "RDP/codec/PlanarPlanes.h"

#include "RizuDuvadudova/Common/YPixelInterleave.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// Decoded rows reach this far past the width, so that segments can be written in whole pieces:
// the longest run (47) in three 16-byte stores.
constexpr size_t kPlanarRowSlack = 64;

// The control byte of a run of 47 with no raw bytes: what encoders cut a long run into, so that
// rows which change little are mostly these, one after the other.
constexpr uint8_t kFullRun = 0xF2;
constexpr uint32_t kFullRunLength = 47;

// How many control bytes from src on are kFullRun, at most `limit`.
inline uint32_t countFullRuns(const uint8_t* src, const uint8_t* end, uint32_t limit)
{
    uint32_t n = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi8(char(kFullRun));
    while (n < limit && end - (src + n) >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n));
        const uint32_t others = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, full))) & 0xFFFF;
        if (others) return std::min(n + uint32_t(__builtin_ctz(others)), limit);
        n += 16;
    }
#endif
    while (n < limit && src + n < end && src[n] == kFullRun) n++;
    return std::min(n, limit);
}

// What the planes of a thread's pictures are decoded into, kept between pictures.
struct PlanarPlaneStorage {
    std::vector<uint8_t> rows[4];
    std::vector<size_t> offsets[4];
    std::vector<uint8_t> missing;
};

PlanarPlaneStorage& planarPlaneStorage()
{
    thread_local PlanarPlaneStorage storage;
    return storage;
}

// Room for `bytes` bytes at `used`; grows by doubling, so that a thread's later pictures of the
// same size find it all there.
uint8_t* planarRowAt(std::vector<uint8_t>& rows, size_t used, size_t bytes)
{
    if (rows.size() < used + bytes) rows.resize(std::max(2 * rows.size(), used + bytes));
    return rows.data() + used;
}

// The first row of an RLE plane: its values as they stand. False when its runs pass the width or
// its bytes pass `end`; src moves past the row.
bool planarRleFirstRow(const uint8_t*& src, const uint8_t* end, uint8_t* out, uint32_t width)
{
    uint32_t x = 0;
    uint8_t last = 0;
    while (x < width) {
        if (src >= end) return false;
        uint32_t raw, run;
        splitControl(*src++, raw, run);
        if (raw + run > width - x || raw > size_t(end - src)) return false;
        for (; raw; raw--) out[x++] = last = *src++;
        std::memset(out + x, last, run);
        x += run;
    }
    return true;
}

// A later row of an RLE plane from pixel x on, where the segments before have no raw byte but
// 0 (so that the last difference is 0): the row above (`above`) plus the differences the row
// holds, into `out`. Both rows have kPlanarRowSlack bytes past the width: segments are written in
// whole pieces, and what a piece writes past its segment the next ones write again. False as
// planarRleFirstRow is.
bool planarRleLaterRow(const uint8_t*& src, const uint8_t* end, uint8_t* out, const uint8_t* above, uint32_t width,
                       uint32_t x)
{
    uint8_t last = 0;
#if defined(__SSE2__)
    // Sixteen raw bytes and three pieces of the run, without a branch on the segment's kind or
    // length (but for full runs, taken together), while the stream holds 16 bytes past the
    // control byte.
    const __m128i low7 = _mm_set1_epi8(0x7F), one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    while (x < width && end - src > 16) {
        if (*src == kFullRun) {
            // Full runs one after the other in one stretch: the row above plus the last
            // difference, in 16-byte pieces.
            const uint32_t runs = countFullRuns(src, end, (width - x) / kFullRunLength);
            if (runs) {
                const uint32_t bytes = runs * kFullRunLength;
                const __m128i fill = _mm_set1_epi8(char(last));
                for (uint32_t i = 0; i < bytes; i += 16) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + i));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + i), _mm_add_epi8(a, fill));
                }
                src += runs;
                x += bytes;
                continue;
            }
        }
        uint32_t raw, run;
        splitControl(*src++, raw, run);
        if (raw + run > width - x) return false;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i half = _mm_and_si128(_mm_srli_epi16(bytes, 1), low7);
        const __m128i delta = _mm_xor_si128(half, _mm_sub_epi8(zero, _mm_and_si128(bytes, one)));
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi8(up, delta));
        // src[-1] is the control byte: read, and not used, when there are no raw bytes.
        last = raw ? deltaOf(src[raw - 1]) : last;
        src += raw;
        x += raw;
        // The longest run (47) fits three pieces.
        const __m128i fill = _mm_set1_epi8(char(last));
        for (uint32_t i = 0; i < 48; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + i), _mm_add_epi8(a, fill));
        }
        x += run;
    }
#endif
    while (x < width) {
        if (src >= end) return false;
        uint32_t raw, run;
        splitControl(*src++, raw, run);
        if (raw + run > width - x || raw > size_t(end - src)) return false;
        for (; raw; raw--, x++) out[x] = uint8_t(above[x] + (last = deltaOf(*src++)));
        for (uint32_t i = 0; i < run; i++) out[x + i] = uint8_t(above[x + i] + last);
        x += run;
    }
    return true;
}

// Whether the raw bytes at `at` (with `available` of them there) are all 0.
inline bool planarRawZero(const uint8_t* at, size_t available, uint32_t raw)
{
#if defined(__SSE2__)
    // A control byte allows at most 15.
    if (available >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const uint32_t zero = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        const uint32_t wanted = (1u << raw) - 1;
        return (zero & wanted) == wanted;
    }
#endif
    for (uint32_t i = 0; i < raw; i++)
        if (at[i] != 0) return false;
    return true;
}

// The segments at the start of a later row that hold no raw byte but 0, and so repeat the row
// above: src and x move past them, up to the first segment that changes something or breaks the
// rules (left for the decoding to take or refuse). x reaching the width means the whole row
// repeats the row above.
void planarUnchangedPrefix(const uint8_t*& src, const uint8_t* end, uint32_t width, uint32_t& x)
{
    const uint8_t* at = src;
    while (x < width && at < end) {
        if (*at == kFullRun) {
            const uint32_t runs = countFullRuns(at, end, (width - x) / kFullRunLength);
            at += runs;
            x += runs * kFullRunLength;
            if (runs) continue;
        }
        uint32_t raw, run;
        splitControl(*at, raw, run);
        const size_t available = size_t(end - at - 1);
        if (raw + run > width - x || raw > available || !planarRawZero(at + 1, available, raw)) break;
        at += 1 + raw;
        x += raw + run;
    }
    src = at;
}

// Byte c of every pixel of the row from bytes[c].
void planarInterleaveRow(uint8_t* out, const uint8_t* const bytes[4], uint32_t width)
{
    const uint8_t* b0 = bytes[0];
    const uint8_t* b1 = bytes[1];
    const uint8_t* b2 = bytes[2];
    const uint8_t* b3 = bytes[3];
    uint32_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels in two rounds of unpacking: bytes 0 and 1, 2 and 3 into pairs, the pairs
    // into pixels.
    for (; x + 16 <= width; x += 16) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b0 + x));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b1 + x));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b2 + x));
        const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b3 + x));
        YStoreInterleavedPixels16(out + 4 * size_t(x), c0, c1, c2, c3);
    }
#endif
    for (; x < width; x++) {
        const uint32_t pixel = uint32_t(b0[x]) | uint32_t(b1[x]) << 8 | uint32_t(b2[x]) << 16 | uint32_t(b3[x]) << 24;
        std::memcpy(out + 4 * size_t(x), &pixel, 4);
    }
}

} // namespace

PlanarPlaneReader::PlanarPlaneReader(uint32_t width, uint32_t height) : width_(width), height_(height) {}

int64_t PlanarPlaneReader::readRaw(int p, const uint8_t* src, size_t available)
{
    base_[p] = src;
    // A plane without pixels has no rows to keep (and its height says nothing of the stream).
    if (width_ == 0 || height_ == 0) return 0;
    const uint64_t bytes = uint64_t(width_) * height_;
    if (bytes > available) return -1;
    std::vector<size_t>& offsets = planarPlaneStorage().offsets[p];
    if (offsets.size() < height_) offsets.resize(height_);
    for (uint32_t y = 0; y < height_; y++) offsets[y] = size_t(y) * width_;
    offsets_[p] = offsets.data();
    return int64_t(bytes);
}

int64_t PlanarPlaneReader::readRle(int p, const uint8_t* src, size_t available)
{
    base_[p] = src;
    if (width_ == 0 || height_ == 0) return 0;
    // Every row takes at least its control byte.
    if (height_ > available) return -1;
    PlanarPlaneStorage& storage = planarPlaneStorage();
    std::vector<uint8_t>& rows = storage.rows[p];
    std::vector<size_t>& offsets = storage.offsets[p];
    if (offsets.size() < height_) offsets.resize(height_);
    const uint8_t* at = src;
    const uint8_t* const end = src + available;
    size_t used = 0;
    for (uint32_t y = 0; y < height_; y++) {
        if (y == 0) {
            if (!planarRleFirstRow(at, end, planarRowAt(rows, 0, width_ + kPlanarRowSlack), width_)) return -1;
            offsets[0] = 0;
            used = width_;
            continue;
        }
        // A row that adds nothing is the row above (most rows of a picture, in some plane): it
        // shares its bytes. Else the part that adds nothing is copied, and the rest decoded.
        uint32_t x = 0;
        planarUnchangedPrefix(at, end, width_, x);
        if (x == width_) {
            offsets[y] = offsets[y - 1];
            continue;
        }
        uint8_t* out = planarRowAt(rows, used, width_ + kPlanarRowSlack);
        const uint8_t* above = rows.data() + offsets[y - 1];
        std::memcpy(out, above, x);
        if (!planarRleLaterRow(at, end, out, above, width_, x)) return -1;
        offsets[y] = used;
        used += width_;
    }
    base_[p] = rows.data();
    offsets_[p] = offsets.data();
    return int64_t(at - src);
}

void PlanarPlaneReader::write(const int channels[4], bool opaque, uint8_t* row0, ptrdiff_t step) const
{
    if (width_ == 0 || height_ == 0) return;
    std::vector<uint8_t>& missing = planarPlaneStorage().missing;
    if (missing.size() < width_) missing.resize(width_);
    if (opaque) std::memset(missing.data(), 0xFF, width_);
    uint8_t* row = row0;
    for (uint32_t y = 0; y < height_; y++, row += step) {
        const uint8_t* bytes[4];
        // Rows of a picture repeat the one above more often than not: then the pixels are copied.
        bool repeated = y > 0 && opaque;
        for (int p = 0; p < 4; p++) {
            const uint8_t** target = &bytes[channels[p]];
            if (!base_[p]) {
                if (!opaque)
                    for (uint32_t x = 0; x < width_; x++) missing[x] = row[4 * size_t(x) + size_t(channels[p])];
                *target = missing.data();
                continue;
            }
            *target = base_[p] + offsets_[p][y];
            if (y > 0 && offsets_[p][y] != offsets_[p][y - 1]) repeated = false;
        }
        if (repeated)
            std::memcpy(row, row - step, 4 * size_t(width_));
        else
            planarInterleaveRow(row, bytes, width_);
    }
}
