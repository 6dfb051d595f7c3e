// The H.264 colour spaces: 4:2:0 and 4:4:4 frames to and from 32-bit pixels, and the AVC444
// arrangement of a full-chroma frame over a main and an auxiliary 4:2:0 frame.
//
// An auxiliary frame's luma plane holds the height rounded up to a multiple of 16 rows (the
// H.264 frame is padded so): its 8-row blocks carry the odd chroma rows of each 16-row group.

#include "RDP/codec/PrimitivesGeneric.h"
#include "RizuDuvadudova/Common/YPixelInterleave.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct YUVTerms {
    int32_t blue, green, red;
};

inline YUVTerms chromaTerms(int32_t u, int32_t v)
{
    return {475 * u - 60800, -48 * u - 120 * v + 0x5400, 403 * v - 51584};
}

// (256 Y + chroma term) >> 8 lies within -238..491 for every Y, U and V: clamped by one lookup.
struct ClampTable {
    uint8_t values[1024];
    ClampTable()
    {
        for (int i = 0; i < 1024; i++) values[i] = primitives_clamp_byte(i - 512);
    }
};
const ClampTable clampTable;

inline uint32_t clampChannel(int32_t v)
{
    return clampTable.values[(v >> 8) + 512];
}

// One pixel as a word (bytes blue, green, red, 0xFF), stored whole: byte stores would alias the planes.
inline uint32_t bgrxWord(int32_t luma, const YUVTerms& t)
{
    int32_t y = luma << 8;
    return clampChannel(y + t.blue) | (clampChannel(y + t.green) << 8) | (clampChannel(y + t.red) << 16) | 0xFF000000u;
}

inline void writeBGRX(uint8_t* out, int32_t luma, const YUVTerms& t)
{
    uint32_t word = bgrxWord(luma, t);
    std::memcpy(out, &word, 4);
}

// (256 Y + t) >> 8 is Y + (t >> 8) exactly: each chroma sample's three terms are found once (by
// table) for the two rows and two columns it serves, and a pixel costs three saturating additions.
struct ChromaTables {
    int16_t blue[256], red[256];
    int32_t greenU[256], greenV[256];
    ChromaTables()
    {
        for (int32_t c = 0; c < 256; c++) {
            blue[c] = int16_t((475 * c - 60800) >> 8);
            red[c] = int16_t((403 * c - 51584) >> 8);
            greenU[c] = -48 * c + 0x5400;
            greenV[c] = -120 * c;
        }
    }
};
const ChromaTables chromaTables;

// One pixel from its luma and its chroma sample's terms.
inline uint32_t bgrxFromTerms(int32_t y, uint8_t u, uint8_t v)
{
    const int32_t green = (chromaTables.greenU[u] + chromaTables.greenV[v]) >> 8;
    return uint32_t(std::clamp(y + chromaTables.blue[u], 0, 255)) | uint32_t(std::clamp(y + green, 0, 255)) << 8 |
           uint32_t(std::clamp(y + chromaTables.red[v], 0, 255)) << 16 | 0xFF000000u;
}

// Pixels from..count of a row, each column pair sharing a chroma sample.
void yuv420RowPortable(const uint8_t* yp, const uint8_t* up, const uint8_t* vp, uint8_t* out, uint32_t from,
                       uint32_t count)
{
    for (uint32_t x = from; x < count; x++) {
        const uint32_t word = bgrxFromTerms(yp[x], up[x / 2], vp[x / 2]);
        std::memcpy(out + 4 * size_t(x), &word, 4);
    }
}

#if defined(__SSE2__)
// The tables' terms of eight chroma samples in 16-bit lanes: (475 u - 60800) >> 8 is
// u - 238 + ((219 u + 128) >> 8) and (403 v - 51584) >> 8 is v - 202 + ((147 v + 128) >> 8), the
// inner sums unsigned below 65536; the green sum lies within 16 bits whatever u and v are.
struct ChromaTerms8 {
    __m128i blue, green, red;
};

inline ChromaTerms8 chromaTerms8(const uint8_t* up, const uint8_t* vp)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(up)), zero);
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vp)), zero);
    ChromaTerms8 t;
    t.blue = _mm_add_epi16(_mm_sub_epi16(u, _mm_set1_epi16(238)),
                           _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(219)), half), 8));
    t.red = _mm_add_epi16(_mm_sub_epi16(v, _mm_set1_epi16(202)),
                          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(147)), half), 8));
    t.green = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(-48)), _mm_set1_epi16(0x5400)),
                                           _mm_mullo_epi16(v, _mm_set1_epi16(-120))),
                             8);
    return t;
}

// Sixteen bytes of a channel: luma plus each chroma term twice, packing saturating as the clamp does.
inline __m128i channel16(__m128i yLow, __m128i yHigh, __m128i terms)
{
    return _mm_packus_epi16(_mm_add_epi16(yLow, _mm_unpacklo_epi16(terms, terms)),
                            _mm_add_epi16(yHigh, _mm_unpackhi_epi16(terms, terms)));
}

// Sixteen pixels of a row from their luma and the terms of their eight chroma samples.
inline void bgrx16(const uint8_t* yp, const ChromaTerms8& t, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi8(char(0xFF));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yp));
    const __m128i yLow = _mm_unpacklo_epi8(y, zero), yHigh = _mm_unpackhi_epi8(y, zero);
    YStoreInterleavedPixels16(out, channel16(yLow, yHigh, t.blue), channel16(yLow, yHigh, t.green),
                             channel16(yLow, yHigh, t.red), opaque);
}
#endif

// Two rows (the second may be missing) over one chroma row: each eight chroma samples' terms
// serve the sixteen pixels above and below them.
void yuv420RowPair(const uint8_t* y0, const uint8_t* y1, const uint8_t* up, const uint8_t* vp, uint8_t* out0,
                   uint8_t* out1, uint32_t width)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const ChromaTerms8 t = chromaTerms8(up + x / 2, vp + x / 2);
        bgrx16(y0 + x, t, out0 + 4 * size_t(x));
        if (y1) bgrx16(y1 + x, t, out1 + 4 * size_t(x));
    }
#endif
    yuv420RowPortable(y0, up, vp, out0, x, width);
    if (y1) yuv420RowPortable(y1, up, vp, out1, x, width);
}

pstatus_t yuv420ToBgrx32(const uint8_t* const src[3], const uint32_t srcStep[3], uint8_t* dst, uint32_t dstStep,
                         const prim_size_t* roi)
{
    const uint32_t width = roi->width, height = roi->height;
    for (uint32_t y = 0; y < height; y += 2) {
        const uint8_t* y0 = src[0] + size_t(y) * srcStep[0];
        const uint8_t* y1 = y + 1 < height ? y0 + srcStep[0] : nullptr;
        uint8_t* out0 = dst + size_t(y) * dstStep;
        yuv420RowPair(y0, y1, src[1] + size_t(y / 2) * srcStep[1], src[2] + size_t(y / 2) * srcStep[2], out0,
                      y1 ? out0 + dstStep : nullptr, width);
    }
    return PRIMITIVES_SUCCESS;
}

pstatus_t yuv444ToBgrx32(const uint8_t* const src[3], const uint32_t srcStep[3], uint8_t* dst, uint32_t dstStep,
                         const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const uint8_t* yp = src[0] + size_t(y) * srcStep[0];
        const uint8_t* up = src[1] + size_t(y) * srcStep[1];
        const uint8_t* vp = src[2] + size_t(y) * srcStep[2];
        uint8_t* out = dst + size_t(y) * dstStep;
        for (uint32_t x = 0; x < roi->width; x++) writeBGRX(out + 4 * x, yp[x], chromaTerms(up[x], vp[x]));
    }
    return PRIMITIVES_SUCCESS;
}

inline uint8_t lumaOf(int32_t r, int32_t g, int32_t b)
{
    return primitives_clamp_byte((54 * r + 183 * g + 18 * b) >> 8);
}

// A chroma difference of 127 or more saturates to 255.
inline uint8_t chromaOf(int32_t weighted)
{
    int32_t v = weighted >> 8;
    return v >= 127 ? 255 : primitives_clamp_byte(v + 128);
}

inline uint8_t uOf(int32_t r, int32_t g, int32_t b)
{
    return chromaOf(128 * b - 29 * r - 99 * g);
}

inline uint8_t vOf(int32_t r, int32_t g, int32_t b)
{
    return chromaOf(128 * r - 116 * g - 12 * b);
}

pstatus_t bgrx32ToYuv444(const uint8_t* src, uint32_t srcStep, uint8_t* const dst[3], const uint32_t dstStep[3],
                         const prim_size_t* roi)
{
    for (uint32_t y = 0; y < roi->height; y++) {
        const uint8_t* in = src + size_t(y) * srcStep;
        uint8_t* yp = dst[0] + size_t(y) * dstStep[0];
        uint8_t* up = dst[1] + size_t(y) * dstStep[1];
        uint8_t* vp = dst[2] + size_t(y) * dstStep[2];
        for (uint32_t x = 0; x < roi->width; x++, in += 4) {
            int32_t b = in[0], g = in[1], r = in[2];
            yp[x] = lumaOf(r, g, b);
            up[x] = uOf(r, g, b);
            vp[x] = vOf(r, g, b);
        }
    }
    return PRIMITIVES_SUCCESS;
}

// Chroma of each 2 x 2 block from its averaged colour; on an odd size the last row or column of
// pixels stands in for the one the block lacks (nothing past the source is read).
pstatus_t bgrx32ToYuv420(const uint8_t* src, uint32_t srcStep, uint8_t* const dst[3], const uint32_t dstStep[3],
                         const prim_size_t* roi)
{
    const uint32_t width = roi->width, height = roi->height;
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* in = src + size_t(y) * srcStep;
        uint8_t* yp = dst[0] + size_t(y) * dstStep[0];
        for (uint32_t x = 0; x < width; x++) yp[x] = lumaOf(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
    }
    for (uint32_t by = 0; by < (height + 1) / 2; by++) {
        const uint8_t* row0 = src + size_t(2 * by) * srcStep;
        const uint8_t* row1 = 2 * by + 1 < height ? row0 + srcStep : row0;
        uint8_t* up = dst[1] + size_t(by) * dstStep[1];
        uint8_t* vp = dst[2] + size_t(by) * dstStep[2];
        for (uint32_t bx = 0; bx < (width + 1) / 2; bx++) {
            size_t x0 = 8 * size_t(bx), x1 = 2 * bx + 1 < width ? x0 + 4 : x0;
            int32_t sum[3];
            for (int c = 0; c < 3; c++) sum[c] = (row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c]) / 4;
            up[bx] = uOf(sum[2], sum[1], sum[0]);
            vp[bx] = vOf(sum[2], sum[1], sum[0]);
        }
    }
    return PRIMITIVES_SUCCESS;
}

bool planesPresent(const uint8_t* const planes[3])
{
    return planes && planes[0] && planes[1] && planes[2];
}

uint32_t roundUp16(uint32_t v)
{
    return (v + 15) & ~15u;
}

// The chroma row of the full frame that auxiliary luma row r carries, and in which plane (1 = U, 2 = V).
uint32_t auxTargetRow(uint32_t r, int& plane)
{
    plane = (r & 8) ? 2 : 1;
    return 2 * (8 * (r / 16) + (r % 8)) + 1;
}

void combineMain(const uint8_t* const src[3], const uint32_t step[3], uint8_t* const dst[3],
                 const uint32_t dstStep[3], uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; y++)
        std::memcpy(dst[0] + size_t(y) * dstStep[0], src[0] + size_t(y) * step[0], width);
    for (int p = 1; p <= 2; p++) {
        for (uint32_t y = 0; y < height; y++) {
            const uint8_t* in = src[p] + size_t(y / 2) * step[p];
            uint8_t* out = dst[p] + size_t(y) * dstStep[p];
            for (uint32_t x = 0; x < width; x++) out[x] = in[x / 2];
        }
    }
}

void combineAuxiliary(const uint8_t* const src[3], const uint32_t step[3], uint8_t* const dst[3],
                      const uint32_t dstStep[3], uint32_t width, uint32_t height)
{
    const uint32_t rows = (height & ~15u) + 16;
    for (uint32_t r = 0; r < rows; r++) {
        int plane = 0;
        uint32_t target = auxTargetRow(r, plane);
        if (target >= height) continue;
        std::memcpy(dst[plane] + size_t(target) * dstStep[plane], src[0] + size_t(r) * step[0], width);
    }
    for (int p = 1; p <= 2; p++) {
        for (uint32_t j = 0; 2 * j < height; j++) {
            const uint8_t* in = src[p] + size_t(j) * step[p];
            uint8_t* out = dst[p] + size_t(2 * j) * dstStep[p];
            for (uint32_t k = 0; 2 * k + 1 < width; k++) out[2 * k + 1] = in[k];
        }
    }
    // The even samples were the averages of their blocks: take the three known ones back out.
    for (int p = 1; p <= 2; p++) {
        for (uint32_t y = 0; y + 1 < height; y += 2) {
            uint8_t* row = dst[p] + size_t(y) * dstStep[p];
            const uint8_t* below = row + dstStep[p];
            for (uint32_t x = 0; x + 1 < width; x += 2)
                row[x] = primitives_clamp_byte(4 * row[x] - row[x + 1] - below[x] - below[x + 1]);
        }
    }
}

pstatus_t yuv420CombineToYuv444(const uint8_t* const mainSrc[3], const uint32_t mainStep[3],
                                const uint8_t* const auxSrc[3], const uint32_t auxStep[3], uint8_t* const dst[3],
                                const uint32_t dstStep[3], const prim_size_t* roi)
{
    if (planesPresent(mainSrc) && mainStep) combineMain(mainSrc, mainStep, dst, dstStep, roi->width, roi->height);
    if (planesPresent(auxSrc) && auxStep) combineAuxiliary(auxSrc, auxStep, dst, dstStep, roi->width, roi->height);
    return PRIMITIVES_SUCCESS;
}

void splitMain(const uint8_t* const src[3], const uint32_t step[3], uint8_t* const dst[3], const uint32_t dstStep[3],
               uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; y++)
        std::memcpy(dst[0] + size_t(y) * dstStep[0], src[0] + size_t(y) * step[0], width);
    for (int p = 1; p <= 2; p++) {
        for (uint32_t by = 0; 2 * by < height; by++) {
            uint8_t* out = dst[p] + size_t(by) * dstStep[p];
            for (uint32_t bx = 0; 2 * bx < width; bx++) {
                uint32_t sum = 0, count = 0;
                for (uint32_t y = 2 * by; y < 2 * by + 2 && y < height; y++)
                    for (uint32_t x = 2 * bx; x < 2 * bx + 2 && x < width; x++, count++)
                        sum += src[p][size_t(y) * step[p] + x];
                out[bx] = uint8_t(sum / count);
            }
        }
    }
}

void splitAuxiliary(const uint8_t* const src[3], const uint32_t step[3], uint8_t* const dst[3],
                    const uint32_t dstStep[3], uint32_t width, uint32_t height)
{
    for (uint32_t r = 0; r < roundUp16(height); r++) {
        int plane = 0;
        uint32_t source = auxTargetRow(r, plane);
        uint8_t* out = dst[0] + size_t(r) * dstStep[0];
        if (source < height)
            std::memcpy(out, src[plane] + size_t(source) * step[plane], width);
        else
            std::memset(out, 0, width);
    }
    for (int p = 1; p <= 2; p++) {
        for (uint32_t j = 0; 2 * j < height; j++) {
            const uint8_t* in = src[p] + size_t(2 * j) * step[p];
            uint8_t* out = dst[p] + size_t(j) * dstStep[p];
            for (uint32_t k = 0; 2 * k < width; k++) out[k] = 2 * k + 1 < width ? in[2 * k + 1] : 0;
        }
    }
}

pstatus_t yuv444SplitToYuv420(const uint8_t* const src[3], const uint32_t srcStep[3], uint8_t* const mainDst[3],
                              const uint32_t mainStep[3], uint8_t* const auxDst[3], const uint32_t auxStep[3],
                              const prim_size_t* roi)
{
    splitMain(src, srcStep, mainDst, mainStep, roi->width, roi->height);
    splitAuxiliary(src, srcStep, auxDst, auxStep, roi->width, roi->height);
    return PRIMITIVES_SUCCESS;
}

} // namespace

void primitives_init_yuv(primitives_table* t)
{
    t->yuv420_to_bgrx32 = yuv420ToBgrx32;
    t->bgrx32_to_yuv420 = bgrx32ToYuv420;
    t->bgrx32_to_yuv444 = bgrx32ToYuv444;
    t->yuv420_combine_to_yuv444 = yuv420CombineToYuv444;
    t->yuv444_split_to_yuv420 = yuv444SplitToYuv420;
    t->yuv444_to_bgrx32 = yuv444ToBgrx32;
}
