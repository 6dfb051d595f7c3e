// The passes of one progressive tile: the first (RLGR1, the lowest band's differences, shifts by
// bit position, optionally added to the coefficients so far) and the upgrades (simplified
// run-length values for coefficients still zero, raw bits for the rest), each ending in the
// inverse wavelet and the colour conversion into the tile's pixels.

#include "RDP/codec/Primitives.h"
#include "RDP/codec/Progressive.h"
#include "RDP/codec/RfxDwt.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/codec/RfxRlgr.h"
#include "RDP/portability/BufferPool.h"
#include "RDP/portability/WinHeap.h"

#include "ZoduDideruz/BitStream/YBitStreamReader.h"


#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using ProgressiveQuant = RFX_COMPONENT_CODEC_QUANT;

struct ProgressiveBand {
    uint32_t offset, count;
    uint8_t ProgressiveQuant::*value;
};

// The bands in coefficient order; LL3 is last.
constexpr ProgressiveBand kProgressiveBands[10] = {
    {0, 1023, &ProgressiveQuant::HL1},   {1023, 1023, &ProgressiveQuant::LH1},
    {2046, 961, &ProgressiveQuant::HH1}, {3007, 272, &ProgressiveQuant::HL2},
    {3279, 272, &ProgressiveQuant::LH2}, {3551, 256, &ProgressiveQuant::HH2},
    {3807, 72, &ProgressiveQuant::HL3},  {3879, 72, &ProgressiveQuant::LH3},
    {3951, 64, &ProgressiveQuant::HH3},  {4015, 81, &ProgressiveQuant::LL3},
};
constexpr uint32_t kProgressiveLL3 = 4015;
constexpr int kProgressiveTileBytes = 64 * 256;
constexpr int kProgressiveCoefficients = 4096;

ProgressiveQuant progressiveQuantSum(const ProgressiveQuant& a, const ProgressiveQuant& b)
{
    ProgressiveQuant sum{};
    for (const ProgressiveBand& band : kProgressiveBands)
        sum.*band.value = uint8_t(a.*band.value + b.*band.value);
    return sum;
}

// The tile's quantisation and progressive sets, checked against the region's tables.
struct ProgressiveTileQuant {
    const ProgressiveQuant* quant[3];
    const RFX_PROGRESSIVE_CODEC_QUANT* progressive;
    const ProgressiveQuant* prog(int component) const
    {
        return component == 0   ? &progressive->yQuantValues
               : component == 1 ? &progressive->cbQuantValues
                                : &progressive->crQuantValues;
    }
};

bool progressiveTileQuant(PROGRESSIVE_CONTEXT* context, const PROGRESSIVE_BLOCK_REGION* region,
                          const RFX_PROGRESSIVE_TILE* tile, ProgressiveTileQuant& out)
{
    const uint8_t indices[3] = {tile->quantIdxY, tile->quantIdxCb, tile->quantIdxCr};
    for (int c = 0; c < 3; c++) {
        if (indices[c] >= region->numQuant) return false;
        out.quant[c] = &region->quantVals[indices[c]];
    }
    if (tile->quality == 0xFF) {
        out.progressive = &context->quantProgValFull;
        return true;
    }
    if (tile->quality >= region->numProgQuant) return false;
    out.progressive = &region->quantProgVals[tile->quality];
    return true;
}

ProgressiveQuant* progressiveBitPos(RFX_PROGRESSIVE_TILE* tile, int c)
{
    return c == 0 ? &tile->yBitPos : c == 1 ? &tile->cbBitPos : &tile->crBitPos;
}

void progressiveStoreSets(RFX_PROGRESSIVE_TILE* tile, const ProgressiveTileQuant& q)
{
    for (int c = 0; c < 3; c++)
        *progressiveBitPos(tile, c) = progressiveQuantSum(*q.quant[c], *q.prog(c));
    tile->yQuant = *q.quant[0], tile->cbQuant = *q.quant[1], tile->crQuant = *q.quant[2];
    tile->yProgQuant = q.progressive->yQuantValues;
    tile->cbProgQuant = q.progressive->cbQuantValues;
    tile->crProgQuant = q.progressive->crQuantValues;
}

// The signs of a component's values so far, which the upgrades follow: bit i of the first 64
// words is set for a value that is not zero, of the next 64 for a negative one.
class ProgressiveSigns {
public:
    static constexpr int kWords = 2 * kProgressiveCoefficients / 64;
    ProgressiveSigns(RFX_PROGRESSIVE_TILE* tile, int c) : words_(tile->sign + c * kWords) {}
    bool nonZero(uint32_t i) const { return words_[i / 64] >> (i % 64) & 1; }
    bool negative(uint32_t i) const { return words_[64 + i / 64] >> (i % 64) & 1; }
    void set(uint32_t i, bool negative)
    {
        const uint64_t bit = uint64_t(1) << (i % 64);
        words_[i / 64] |= bit;
        words_[64 + i / 64] = negative ? words_[64 + i / 64] | bit : words_[64 + i / 64] & ~bit;
    }
    // Both sets from a first pass's values.
    void store(const int16_t* values)
    {
        for (int w = 0; w < 64; w++) {
            uint64_t nonZero = 0, negative = 0;
            for (int part = 0; part < 4; part++) {
                const uint32_t bits = part16(values + 64 * w + 16 * part);
                nonZero |= uint64_t(bits & 0xFFFF) << (16 * part);
                negative |= uint64_t(bits >> 16) << (16 * part);
            }
            words_[w] = nonZero, words_[64 + w] = negative;
        }
    }

private:
    // Sixteen values' non-zero bits, with their negative bits above them.
    static uint32_t part16(const int16_t* v)
    {
#if defined(__SSE2__)
        // Packing saturates, which keeps zero, sign and non-zero apart.
        const __m128i bytes = _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 8)));
        const uint32_t zero = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        return (~zero & 0xFFFF) | uint32_t(_mm_movemask_epi8(bytes)) << 16;
#else
        uint32_t bits = 0;
        for (int i = 0; i < 16; i++)
            bits |= uint32_t(v[i] != 0) << i | uint32_t(v[i] < 0) << (16 + i);
        return bits;
#endif
    }
    uint64_t* words_;
};

bool progressiveAllocateTile(RFX_PROGRESSIVE_TILE* tile)
{
    if (!tile->data) tile->data = static_cast<uint8_t*>(_aligned_malloc(kProgressiveTileBytes, 16));
    if (!tile->current) tile->current = static_cast<int16_t*>(_aligned_malloc(kRfxBufferSize, 16));
    if (!tile->sign)
        tile->sign = static_cast<uint64_t*>(_aligned_malloc(3 * ProgressiveSigns::kWords * sizeof(uint64_t), 16));
    if (!tile->data || !tile->current || !tile->sign) return false;
    return true;
}

// Inverse wavelet of the tile's coefficients into `buffer` and their colours into the tile.
void progressiveFinishTile(PROGRESSIVE_CONTEXT* context, RFX_PROGRESSIVE_TILE* tile, void* buffer,
                           void* scratch)
{
    for (int c = 0; c < 3; c++)
        progressive_rfx_dwt_2d_inverse(rfx_region(tile->current, c), rfx_region(buffer, c), rfx_region(scratch, 0));
    const int16_t* planes[3] = {rfx_region(buffer, 0), rfx_region(buffer, 1), rfx_region(buffer, 2)};
    prim_size_t roi{64, 64};
    primitives_table* prims = primitives_get();
    (context->redFirst ? prims->ycbcr_to_rgbx32 : prims->ycbcr_to_bgrx32)(planes, 128, tile->data, 256, &roi);
}

// Two pool buffers for the duration of a pass, handed back whatever happens.
struct ProgressivePoolBuffers {
    wBufferPool* pool;
    void* work;
    void* scratch;
    explicit ProgressivePoolBuffers(wBufferPool* p)
        : pool(p), work(BufferPool_Take(p, kRfxBufferSize)), scratch(BufferPool_Take(p, kRfxBufferSize))
    {
    }
    ~ProgressivePoolBuffers()
    {
        if (work) BufferPool_Return(pool, work);
        if (scratch) BufferPool_Return(pool, scratch);
    }
};

// Each value shifted left (by 16 or more: to 0) into the coefficients, or added to them with
// saturation when the pass is a difference.
void progressiveShiftInto(const int16_t* values, uint32_t shift, int16_t* coefficients, uint32_t count,
                          bool difference)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i amount = _mm_cvtsi32_si128(int(std::min(shift, 16u))); // 16 clears every lane
    for (; i + 8 <= count; i += 8) {
        __m128i v = _mm_sll_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), amount);
        if (difference) v = _mm_adds_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coefficients + i), v);
    }
#endif
    for (; i < count; i++) {
        const int32_t shifted = shift >= 16 ? 0 : int16_t(uint16_t(values[i]) << shift);
        coefficients[i] = int16_t(difference ? std::clamp(coefficients[i] + shifted, -32768, 32767) : shifted);
    }
}

// The stream's values to the component's coefficients, through the scratch values.
void progressiveFirstComponent(RFX_PROGRESSIVE_TILE* tile, int c, const uint8_t* data, uint16_t length,
                               int16_t* values)
{
    int n = rfx_rlgr_decode(RLGR1, data, length, values, kProgressiveCoefficients);
    std::fill(values + std::max(n, 0), values + kProgressiveCoefficients, int16_t(0));
    ProgressiveSigns(tile, c).store(values);
    rfx_ll3_delta_decode(values + kProgressiveLL3, 81);
    const ProgressiveQuant& bitPos = *progressiveBitPos(tile, c);
    int16_t* current = rfx_region(tile->current, c);
    for (const ProgressiveBand& band : kProgressiveBands)
        progressiveShiftInto(values + band.offset, uint32_t(bitPos.*band.value) - 1, current + band.offset,
                             band.count, tile->flags & 1);
}

// Bits of a part of an upgrade, most significant first; a read past the end gives the bits that
// are left followed by zeros and marks the reader overrun, which fails the tile.
class ProgressiveBitReader {
public:
    ProgressiveBitReader(const uint8_t* data, uint16_t length) { reader_.init(data, length); }
    // The last 32 of count bits when count is larger.
    uint32_t bits(uint32_t count)
    {
        if (count > 32) {
            if (reader_.skipBits(count - 32) != 0) overrun_ = true;
            count = 32;
        }
        if (count == 0) return 0;
        int32_t value = 0;
        if (reader_.readBits32(int32_t(count), &value) == 0) return uint32_t(value);
        const int32_t left = int32_t(reader_.bitsAvailable());
        overrun_ = true;
        if (left == 0 || reader_.readBits32(left, &value) != 0) return 0;
        return uint32_t(value) << (int32_t(count) - left);
    }
    uint32_t bit() { return bits(1); }
    bool overrun() const { return overrun_; }
    // The reader moved to a byte boundary; 8 more bits are taken when exactly 8 remain.
    uint64_t alignedBytes(bool takeLastByte)
    {
        reader_.skipBits(reader_.bitsLeftInByte() & 7);
        if (takeLastByte && reader_.bitsAvailable() == 8) reader_.skipBits(8);
        return uint64_t(reader_.bytePosition());
    }

private:
    YBitStreamReader reader_;
    bool overrun_ = false;
};

// Simplified run-length values: zeros in runs of 1 << k (a 0 bit) or a shorter run whose length
// follows in k bits (a 1 bit) and then a non-zero value as a sign bit and its magnitude in unary
// (1 bits ended by a 0, at most 2^numBits - 1 without the end). kp moves by +4 after a full run
// and -6 after a value, within 0..80; k = kp / 8.
class ProgressiveSrl {
public:
    explicit ProgressiveSrl(ProgressiveBitReader& reader) : reader_(reader) {}
    int32_t next(uint32_t numBits)
    {
        if (zeros_ > 0) return zeros_--, 0;
        uint32_t k = kp_ / 8;
        if (!valueNext_) {
            if (!reader_.bit()) {
                zeros_ = (1u << k) - 1;
                kp_ = std::min(kp_ + 4, 80u);
                return 0;
            }
            valueNext_ = true;
            zeros_ = k ? reader_.bits(k) : 0;
            if (zeros_ > 0) return zeros_--, 0;
        }
        valueNext_ = false;
        uint32_t negative = reader_.bit();
        uint32_t magnitude = 1, largest = numBits >= 31 ? UINT32_MAX : (1u << numBits) - 1;
        while (magnitude < largest && !reader_.overrun() && reader_.bit())
            magnitude++;
        kp_ = kp_ >= 6 ? kp_ - 6 : 0;
        return negative ? -int32_t(magnitude) : int32_t(magnitude);
    }

private:
    ProgressiveBitReader& reader_;
    uint32_t kp_ = 8;
    uint32_t zeros_ = 0;
    bool valueNext_ = false;
};

int16_t progressiveAddShifted(int16_t value, int64_t amount, uint32_t shift)
{
    return int16_t(uint16_t(uint64_t(int64_t(value) + amount * (int64_t(1) << std::min(shift, 40u)))));
}

struct ProgressiveUpgradePart {
    const uint8_t* srl;
    uint16_t srlLength;
    const uint8_t* raw;
    uint16_t rawLength;
};

bool progressiveUpgradeComponent(RFX_PROGRESSIVE_TILE* tile, int c, const ProgressiveQuant& newBitPos,
                                 const ProgressiveUpgradePart& part)
{
    ProgressiveBitReader srlBits(part.srl, part.srlLength), rawBits(part.raw, part.rawLength);
    ProgressiveSrl srl(srlBits);
    int16_t* current = rfx_region(tile->current, c);
    ProgressiveSigns sign(tile, c);
    const ProgressiveQuant& oldBitPos = *progressiveBitPos(tile, c);
    for (const ProgressiveBand& band : kProgressiveBands) {
        uint32_t numBits = uint32_t(oldBitPos.*band.value - newBitPos.*band.value);
        uint32_t shift = uint32_t(newBitPos.*band.value) - 1;
        if (numBits == 0) continue;
        for (uint32_t i = band.offset; i < band.offset + band.count; i++) {
            if (band.offset == kProgressiveLL3 || sign.nonZero(i)) {
                int64_t raw = rawBits.bits(numBits);
                current[i] = progressiveAddShifted(
                    current[i], sign.negative(i) && band.offset != kProgressiveLL3 ? -raw : raw, shift);
                continue;
            }
            int32_t value = srl.next(numBits);
            current[i] = progressiveAddShifted(current[i], value, shift);
            if (value) sign.set(i, value < 0);
        }
    }
    if (srlBits.overrun() || rawBits.overrun()) return false;
    return srlBits.alignedBytes(true) == part.srlLength && rawBits.alignedBytes(false) == part.rawLength;
}

} // namespace

int progressive_tile_first_pass(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_BLOCK_REGION* region,
                                RFX_PROGRESSIVE_TILE* tile)
{
    tile->pass = 1;
    ProgressiveTileQuant q{};
    if (!progressiveTileQuant(context, region, tile, q)) return -1;
    progressiveStoreSets(tile, q);
    if (!progressiveAllocateTile(tile)) return -1;
    ProgressivePoolBuffers buffers(context->bufferPool);
    if (!buffers.work || !buffers.scratch) return -1;
    const uint8_t* data[3] = {tile->yData, tile->cbData, tile->crData};
    const uint16_t length[3] = {tile->yLen, tile->cbLen, tile->crLen};
    for (int c = 0; c < 3; c++)
        progressiveFirstComponent(tile, c, data[c], length[c], rfx_region(buffers.work, c));
    progressiveFinishTile(context, tile, buffers.work, buffers.scratch);
    return 1;
}

int progressive_tile_upgrade(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_BLOCK_REGION* region,
                             RFX_PROGRESSIVE_TILE* tile)
{
    tile->pass++;
    ProgressiveTileQuant q{};
    if (!progressiveTileQuant(context, region, tile, q)) return -1;
    // An upgrade only ever adds bits: a band whose bit position would rise fails the tile.
    if (!tile->current || !tile->sign || !tile->data) return -1;
    ProgressiveQuant newBitPos[3];
    for (int c = 0; c < 3; c++) {
        newBitPos[c] = progressiveQuantSum(*q.quant[c], *q.prog(c));
        for (const ProgressiveBand& band : kProgressiveBands)
            if (newBitPos[c].*band.value > progressiveBitPos(tile, c)->*band.value) return -1;
    }
    const ProgressiveUpgradePart parts[3] = {
        {tile->ySrlData, tile->ySrlLen, tile->yRawData, tile->yRawLen},
        {tile->cbSrlData, tile->cbSrlLen, tile->cbRawData, tile->cbRawLen},
        {tile->crSrlData, tile->crSrlLen, tile->crRawData, tile->crRawLen}};
    for (int c = 0; c < 3; c++)
        if (!progressiveUpgradeComponent(tile, c, newBitPos[c], parts[c])) return -1;
    progressiveStoreSets(tile, q);
    ProgressivePoolBuffers buffers(context->bufferPool);
    if (!buffers.work || !buffers.scratch) return -1;
    progressiveFinishTile(context, tile, buffers.work, buffers.scratch);
    return 1;
}
