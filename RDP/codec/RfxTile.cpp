// One tile through the pipeline: RLGR, the lowest band's differences, quantisation and the
// wavelet per component, then the colour conversion; and the encoder's way back.

#include "RDP/codec/Primitives.h"
#include "RDP/codec/RfxDwt.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/BufferPool.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The coefficients of one component from its stream. Those the stream does not reach are
// zeroed: pool buffers are reused, so they would otherwise show an earlier tile.
void decodeComponent(RFX_CONTEXT* context, const uint8_t* stream, uint16_t length, const uint32_t* quantisation,
                     int16_t* coefficients, int16_t* scratch)
{
    int n = rfx_rlgr_decode(int(context->mode), stream, length, coefficients, 4096);
    std::fill(coefficients + n, coefficients + 4096, int16_t(0));
    rfx_ll3_delta_decode(coefficients + RFX_BAND_LL3, 64);
    context->dequantise_op(coefficients, quantisation);
    context->dwt_inverse_op(coefficients, scratch);
}

// A quantisation set of the context; an index past the table reads the first set (the parser
// refuses such tiles, this only keeps a direct caller inside the table).
const uint32_t* quantisationSet(const RFX_CONTEXT* context, uint8_t index)
{
    return context->quants + 10 * (index < context->numQuant ? index : 0);
}

void writeThreeBytePixels(int16_t* const planes[3], uint8_t* destination, int step, bool redFirst)
{
    const int16_t* first = planes[redFirst ? 0 : 2];
    const int16_t* third = planes[redFirst ? 2 : 0];
    for (int y = 0; y < 64; y++) {
        uint8_t* out = destination + ptrdiff_t(y) * step;
        for (int x = 0; x < 64; x++, out += 3) {
            int i = y * 64 + x;
            out[0] = uint8_t(first[i]);
            out[1] = uint8_t(planes[1][i]);
            out[2] = uint8_t(third[i]);
        }
    }
}

inline int16_t widened5(uint32_t v)
{
    return int16_t((v << 3) | (v >> 2));
}

// Red, green and blue of pixel x of a row in the format (a template argument, so each reader's
// row loop has its own pixel code).
template <RDP_PIXEL_FORMAT Format>
void readPixel(const RFX_CONTEXT* context, const uint8_t* row, uint32_t x, int16_t rgb[3])
{
    const uint8_t* p;
    switch (Format) {
    case RDP_PIXEL_FORMAT_B8G8R8A8: p = row + 4 * x; rgb[0] = p[2]; rgb[1] = p[1]; rgb[2] = p[0]; return;
    case RDP_PIXEL_FORMAT_R8G8B8A8: p = row + 4 * x; rgb[0] = p[0]; rgb[1] = p[1]; rgb[2] = p[2]; return;
    case RDP_PIXEL_FORMAT_B8G8R8: p = row + 3 * x; rgb[0] = p[2]; rgb[1] = p[1]; rgb[2] = p[0]; return;
    case RDP_PIXEL_FORMAT_R8G8B8: p = row + 3 * x; rgb[0] = p[0]; rgb[1] = p[1]; rgb[2] = p[2]; return;
    case RDP_PIXEL_FORMAT_B5G6R5_LE:
    case RDP_PIXEL_FORMAT_R5G6B5_LE: {
        uint32_t v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
        int16_t top = widened5(v >> 11), bottom = widened5(v & 0x1F);
        bool blueTop = Format == RDP_PIXEL_FORMAT_B5G6R5_LE;
        rgb[0] = blueTop ? bottom : top;
        rgb[1] = int16_t(((v >> 5) & 0x3F) << 2);
        rgb[2] = blueTop ? top : bottom;
        return;
    }
    case RDP_PIXEL_FORMAT_P4_PLANER:
    case RDP_PIXEL_FORMAT_P8: {
        uint32_t index = 0;
        if (Format == RDP_PIXEL_FORMAT_P8) {
            index = row[x];
        } else {
            const uint8_t* group = row + (x / 8) * 4;
            for (int plane = 0; plane < 4; plane++) index |= uint32_t((group[plane] >> (7 - x % 8)) & 1) << plane;
        }
        const uint8_t* entry = context->palette + 3 * index;
        rgb[0] = entry[0];
        rgb[1] = entry[1];
        rgb[2] = entry[2];
        return;
    }
    }
}

#if defined(__SSE2__)
// Byte `shift / 8` of each 32-bit pixel of two groups of four, as eight 16-bit values.
inline __m128i channel(__m128i first, __m128i second, int shift)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, shift), low),
                           _mm_and_si128(_mm_srli_epi32(second, shift), low));
}

// The first pixels of a row of four-byte pixels, eight at a time; returns how many it read.
uint32_t readFourBytePixels(const uint8_t* row, uint32_t width, bool redFirst, int16_t* const out[3])
{
    const int redShift = redFirst ? 0 : 16, blueShift = redFirst ? 16 : 0;
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + x), channel(first, second, redShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + x), channel(first, second, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + x), channel(first, second, blueShift));
    }
    return x;
}
#endif

// The tile's part of the image into the three planes, its last column and row repeated to 64.
template <RDP_PIXEL_FORMAT Format>
void readRows(const RFX_CONTEXT* context, const RFX_TILE* tile, uint32_t width, uint32_t height,
              int16_t* const planes[3])
{
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* row = tile->data + size_t(y) * tile->scanline;
        int16_t* out[3] = {planes[0] + y * 64, planes[1] + y * 64, planes[2] + y * 64};
        uint32_t x = 0;
#if defined(__SSE2__)
        if (Format == RDP_PIXEL_FORMAT_B8G8R8A8 || Format == RDP_PIXEL_FORMAT_R8G8B8A8)
            x = readFourBytePixels(row, width, Format == RDP_PIXEL_FORMAT_R8G8B8A8, out);
#endif
        for (; x < width; x++) {
            int16_t rgb[3];
            readPixel<Format>(context, row, x, rgb);
            for (int c = 0; c < 3; c++) out[c][x] = rgb[c];
        }
        for (int c = 0; c < 3; c++) std::fill(out[c] + width, out[c] + 64, out[c][width - 1]);
    }
    for (uint32_t y = height; y < 64; y++)
        for (int c = 0; c < 3; c++) std::memcpy(planes[c] + y * 64, planes[c] + (height - 1) * 64, 64 * sizeof(int16_t));
}

using RowReader = void (*)(const RFX_CONTEXT*, const RFX_TILE*, uint32_t, uint32_t, int16_t* const[3]);

// By pixel format code.
constexpr RowReader kRowReaders[8] = {
    readRows<RDP_PIXEL_FORMAT_B8G8R8A8>,   readRows<RDP_PIXEL_FORMAT_R8G8B8A8>, readRows<RDP_PIXEL_FORMAT_B8G8R8>,
    readRows<RDP_PIXEL_FORMAT_R8G8B8>,     readRows<RDP_PIXEL_FORMAT_B5G6R5_LE>, readRows<RDP_PIXEL_FORMAT_R5G6B5_LE>,
    readRows<RDP_PIXEL_FORMAT_P4_PLANER>, readRows<RDP_PIXEL_FORMAT_P8>};

// The tile's part of the image into the three planes; nothing for a format the encoder does not
// read, or a palette format without a palette.
void readTile(const RFX_CONTEXT* context, const RFX_TILE* tile, int16_t* const planes[3])
{
    uint32_t width = std::min<uint32_t>(tile->width, 64), height = std::min<uint32_t>(tile->height, 64);
    bool palette = context->pixel_format == RDP_PIXEL_FORMAT_P4_PLANER || context->pixel_format == RDP_PIXEL_FORMAT_P8;
    if (width < 1 || height < 1 || (palette && !context->palette) || unsigned(context->pixel_format) >= 8) return;
    kRowReaders[context->pixel_format](context, tile, width, height, planes);
}

// Capacity of a component's stream: its whole region, so a busy component is not cut short.
constexpr int kStreamCapacity = 8192;

} // namespace

bool rfx_take_tile_buffers(RFX_CONTEXT* context, RfxTileBuffers* buffers)
{
    wBufferPool* pool = context->priv->BufferPool;
    buffers->planes = BufferPool_Take(pool, -1);
    buffers->scratch = buffers->planes ? BufferPool_Take(pool, -1) : nullptr;
    if (buffers->scratch) return true;
    if (buffers->planes) BufferPool_Return(pool, buffers->planes);
    buffers->planes = nullptr;
    return false;
}

void rfx_return_tile_buffers(RFX_CONTEXT* context, RfxTileBuffers* buffers)
{
    BufferPool_Return(context->priv->BufferPool, buffers->scratch);
    BufferPool_Return(context->priv->BufferPool, buffers->planes);
    buffers->planes = buffers->scratch = nullptr;
}

void rfx_decode_tile_with(RFX_CONTEXT* context, const RFX_TILE* tile, uint8_t* destination, int destinationStep,
                          const RfxTileBuffers& buffers)
{
    int16_t* planes[3] = {rfx_region(buffers.planes, 0), rfx_region(buffers.planes, 1), rfx_region(buffers.planes, 2)};
    int16_t* scratch = rfx_region(buffers.scratch, 0);
    decodeComponent(context, tile->YData, tile->YLen, quantisationSet(context, tile->quantIdxY), planes[0], scratch);
    decodeComponent(context, tile->CbData, tile->CbLen, quantisationSet(context, tile->quantIdxCb), planes[1], scratch);
    decodeComponent(context, tile->CrData, tile->CrLen, quantisationSet(context, tile->quantIdxCr), planes[2], scratch);

    primitives_table* prims = primitives_get();
    const prim_size_t roi = {64, 64};
    switch (context->pixel_format) {
    case RDP_PIXEL_FORMAT_B8G8R8A8:
    case RDP_PIXEL_FORMAT_R8G8B8A8:
        prims->ycbcr_planes_to_bgrx32(planes, 128, destination, destinationStep, &roi,
                                      context->pixel_format == RDP_PIXEL_FORMAT_R8G8B8A8);
        break;
    case RDP_PIXEL_FORMAT_B8G8R8:
    case RDP_PIXEL_FORMAT_R8G8B8:
        prims->ycbcr_to_rgb_planes(planes, 128, planes, 128, &roi);
        writeThreeBytePixels(planes, destination, destinationStep, context->pixel_format == RDP_PIXEL_FORMAT_R8G8B8);
        break;
    default: break;
    }
}

int rfx_decode_tile(RFX_CONTEXT* context, RFX_TILE* tile, uint8_t* destination, int destinationStep)
{
    RfxTileBuffers buffers;
    if (!rfx_take_tile_buffers(context, &buffers)) return -1;
    rfx_decode_tile_with(context, tile, destination, destinationStep, buffers);
    rfx_return_tile_buffers(context, &buffers);
    return 1;
}

bool rfx_encode_tile(RFX_CONTEXT* context, RFX_TILE* tile)
{
    wBufferPool* pool = context->priv->BufferPool;
    void* planesBuffer = BufferPool_Take(pool, -1);
    void* scratchBuffer = planesBuffer ? BufferPool_Take(pool, -1) : nullptr;
    if (!scratchBuffer) {
        if (planesBuffer) BufferPool_Return(pool, planesBuffer);
        return false;
    }
    int16_t* planes[3] = {rfx_region(planesBuffer, 0), rfx_region(planesBuffer, 1), rfx_region(planesBuffer, 2)};
    for (int16_t* plane : planes) std::memset(plane, 0, 8192);
    readTile(context, tile, planes);
    const prim_size_t roi = {64, 64};
    primitives_get()->rgb_planes_to_ycbcr(planes, 128, planes, 128, &roi);

    int16_t* scratch = rfx_region(scratchBuffer, 0);
    const uint8_t indices[3] = {tile->quantIdxY, tile->quantIdxCb, tile->quantIdxCr};
    uint16_t* lengths[3] = {&tile->YLen, &tile->CbLen, &tile->CrLen};
    const uint8_t** streams[3] = {&tile->YData, &tile->CbData, &tile->CrData};
    for (int c = 0; c < 3; c++) {
        auto* stream = reinterpret_cast<uint8_t*>(rfx_region(tile->YCbCrData, c));
        std::memset(stream, 0, kStreamCapacity);
        context->dwt_forward_op(planes[c], scratch);
        context->quantise_op(planes[c], quantisationSet(context, indices[c]));
        rfx_ll3_delta_encode(planes[c] + RFX_BAND_LL3, 64);
        *lengths[c] = uint16_t(rlgr_encode_coefficients(int(context->mode), planes[c], 4096, stream, kStreamCapacity));
        *streams[c] = stream;
    }
    BufferPool_Return(pool, scratchBuffer);
    BufferPool_Return(pool, planesBuffer);
    return true;
}
