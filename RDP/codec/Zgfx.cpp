// The RDP 8.0 token decoder and the segmented-data framing around it.

#include "RDP/codec/Zgfx.h"

#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Token {
    uint8_t prefixLength;
    uint16_t prefixCode;
    uint8_t valueBits;
    bool match; // else a literal
    uint32_t valueBase;
};

// The RDP 8.0 token table, searched in this order.
const Token kTokens[] = {
    {1, 0, 8, false, 0},           {5, 17, 5, true, 0},           {5, 18, 7, true, 32},
    {5, 19, 9, true, 160},         {5, 20, 10, true, 672},        {5, 21, 12, true, 1696},
    {5, 24, 0, false, 0x00},       {5, 25, 0, false, 0x01},       {6, 44, 14, true, 5792},
    {6, 45, 15, true, 22176},      {6, 52, 0, false, 0x02},       {6, 53, 0, false, 0x03},
    {6, 54, 0, false, 0xFF},       {7, 92, 18, true, 54944},      {7, 93, 20, true, 317088},
    {7, 110, 0, false, 0x04},      {7, 111, 0, false, 0x05},      {7, 112, 0, false, 0x06},
    {7, 113, 0, false, 0x07},      {7, 114, 0, false, 0x08},      {7, 115, 0, false, 0x09},
    {7, 116, 0, false, 0x0A},      {7, 117, 0, false, 0x0B},      {7, 118, 0, false, 0x3A},
    {7, 119, 0, false, 0x3B},      {7, 120, 0, false, 0x3C},      {7, 121, 0, false, 0x3D},
    {7, 122, 0, false, 0x3E},      {7, 123, 0, false, 0x3F},      {7, 124, 0, false, 0x40},
    {7, 125, 0, false, 0x80},      {8, 188, 20, true, 1365664},   {8, 189, 21, true, 2414240},
    {8, 252, 0, false, 0x0C},      {8, 253, 0, false, 0x38},      {8, 254, 0, false, 0x39},
    {8, 255, 0, false, 0x66},      {9, 380, 22, true, 4511392},   {9, 381, 23, true, 8705696},
    {9, 382, 24, true, 17094304},
};
constexpr uint32_t kZgfxLongestPrefix = 9;

// The bits of a segment's payload, most significant first; past the payload's last byte zeros
// come in. `remaining` counts the bits the payload holds that are not read yet (the unused bits of
// its end taken off); reading past the end takes it below zero.
struct ZgfxBits {
    YBitStreamReader reader;
    int64_t remaining = 0;

    // n from 1 to 32.
    uint32_t peek(uint32_t n) const { return reader.peekBitsPadded(int32_t(n)); }
    void skip(uint32_t n)
    {
        reader.skipBits(n); // past the end it stays there, and zeros come in
        remaining -= n;
    }
    uint32_t read(uint32_t n)
    {
        const uint32_t value = peek(n);
        skip(n);
        return value;
    }
};

void historyWrite(ZGFX_CONTEXT* z, const uint8_t* src, uint32_t count)
{
    const uint32_t size = z->HistoryBufferSize;
    if (count > size) {
        src += count - size;
        count = size;
    }
    uint32_t first = size - z->HistoryIndex < count ? size - z->HistoryIndex : count;
    std::memcpy(z->HistoryBuffer + z->HistoryIndex, src, first);
    std::memcpy(z->HistoryBuffer, src + first, count - first);
    z->HistoryIndex = (z->HistoryIndex + count) % size;
}

// Appends to the segment's output (never past its 65,536 bytes) and to the history.
bool emit(ZGFX_CONTEXT* z, const uint8_t* src, uint32_t count)
{
    if (count > ZGFX_SEGMENT_OUTPUT_SIZE - z->OutputCount) return false;
    std::memcpy(z->OutputBuffer + z->OutputCount, src, count);
    z->OutputCount += count;
    historyWrite(z, src, count);
    return true;
}

// count bytes from `distance` behind the write index; a count above the distance repeats the run.
bool copyMatch(ZGFX_CONTEXT* z, uint32_t distance, uint32_t count)
{
    const uint32_t size = z->HistoryBufferSize;
    if (distance > size || count > ZGFX_SEGMENT_OUTPUT_SIZE - z->OutputCount) return false;
    uint8_t* out = z->OutputBuffer + z->OutputCount;
    uint32_t run = count < distance ? count : distance;
    uint32_t src = (z->HistoryIndex + size - distance) % size;
    uint32_t first = size - src < run ? size - src : run;
    std::memcpy(out, z->HistoryBuffer + src, first);
    std::memcpy(out + first, z->HistoryBuffer, run - first);
    for (uint32_t done = run; done < count;) {
        uint32_t n = count - done < done ? count - done : done;
        std::memcpy(out + done, out, n);
        done += n;
    }
    z->OutputCount += count;
    historyWrite(z, out, count);
    return true;
}

// 0 gives 3; else 4 with 2 extra bits, each further 1 doubling it and adding a bit.
bool readCount(ZgfxBits& in, uint32_t& count)
{
    if (in.read(1) == 0) {
        count = 3;
        return true;
    }
    count = 4;
    uint32_t extra = 2;
    while (in.read(1) == 1) {
        count *= 2;
        extra++;
        if (extra > 16) return false; // past any segment's output
    }
    count += in.read(extra);
    return true;
}

// The raw bytes after a distance of 0: the rest of the byte being read is dropped first.
bool copyUnencoded(ZGFX_CONTEXT* z, ZgfxBits& in)
{
    const uint32_t count = in.read(15);
    in.skip(uint32_t(in.reader.bitsLeftInByte() & 7));
    if (count > uint32_t(in.reader.bytesRemaining())) return false;
    if (!emit(z, in.reader.currentBytes(), count)) return false;
    in.skip(8 * count);
    return true;
}

bool decodeToken(ZGFX_CONTEXT* z, ZgfxBits& in, const Token& t)
{
    uint32_t value = t.valueBits ? in.read(t.valueBits) : 0;
    if (!t.match) {
        uint8_t literal = uint8_t(t.valueBase + value);
        return emit(z, &literal, 1);
    }
    uint32_t distance = t.valueBase + value;
    if (distance == 0) return copyUnencoded(z, in);
    uint32_t count = 0;
    return readCount(in, count) && copyMatch(z, distance, count);
}

bool decodeCompressed(ZGFX_CONTEXT* z, const uint8_t* payload, uint32_t size)
{
    // The last byte counts the unused bits at the end of the byte before it.
    if (size < 1 || size > 0x0FFFFFFF) return false;
    ZgfxBits in;
    in.reader.init(payload, int32_t(size - 1));
    in.remaining = int64_t(8) * (size - 1) - payload[size - 1];
    while (in.remaining > 0) {
        // The longest prefix is 9 bits; the table is searched in its order, shortest first.
        const uint32_t window = in.peek(kZgfxLongestPrefix);
        const Token* found = nullptr;
        for (const Token& t : kTokens) {
            if (window >> (kZgfxLongestPrefix - t.prefixLength) == t.prefixCode) {
                found = &t;
                break;
            }
        }
        if (!found) {
            in.skip(kZgfxLongestPrefix); // a 9-bit prefix outside the table is dropped
            continue;
        }
        in.skip(found->prefixLength);
        if (!decodeToken(z, in, *found)) return false;
    }
    return true;
}

bool decodeSegment(ZGFX_CONTEXT* z, const uint8_t* segment, uint32_t size)
{
    if (size < 1) return false;
    z->OutputCount = 0;
    const uint8_t header = segment[0];
    if (!(header & ZGFX_PACKET_COMPRESSED)) return emit(z, segment + 1, size - 1);
    return decodeCompressed(z, segment + 1, size - 1);
}

uint32_t readLE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

int decompressMultipart(ZGFX_CONTEXT* z, const uint8_t* block, uint32_t size, uint8_t** out, uint32_t* outSize)
{
    if (size < 7) return -1;
    uint32_t segments = readLE(block + 1, 2), total = readLE(block + 3, 4);
    if (total > ZGFX_MAX_UNCOMPRESSED_SIZE) return -1;
    auto* buffer = static_cast<uint8_t*>(std::malloc(total ? total : 1));
    if (!buffer) return -1;
    uint32_t pos = 7, filled = 0;
    for (uint32_t i = 0; i < segments; i++) {
        if (size - pos < 4) {
            filled = UINT32_MAX; // fewer segments than the count says
            break;
        }
        uint32_t length = readLE(block + pos, 4);
        pos += 4;
        if (length > size - pos || !decodeSegment(z, block + pos, length) || z->OutputCount > total - filled) {
            filled = UINT32_MAX;
            break;
        }
        std::memcpy(buffer + filled, z->OutputBuffer, z->OutputCount);
        filled += z->OutputCount;
        pos += length;
    }
    // The segments must produce exactly the declared size.
    if (filled != total) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    *outSize = total;
    return 1;
}

} // namespace

ZGFX_CONTEXT* zgfx_context_new(signed char compressor)
{
    auto* z = static_cast<ZGFX_CONTEXT*>(std::calloc(1, sizeof(ZGFX_CONTEXT)));
    if (!z) return nullptr;
    z->Compressor = compressor;
    z->HistoryBufferSize = ZGFX_HISTORY_SIZE;
    return z;
}

void zgfx_context_reset(ZGFX_CONTEXT* zgfx, signed char)
{
    zgfx->HistoryIndex = 0;
}

void zgfx_context_free(ZGFX_CONTEXT* zgfx)
{
    std::free(zgfx);
}

int zgfx_decompress(ZGFX_CONTEXT* zgfx, const unsigned char* pSrcData, unsigned int SrcSize,
                    unsigned char** ppDstData, unsigned int* pDstSize, unsigned int)
{
    if (!zgfx || !pSrcData || SrcSize < 1 || !ppDstData || !pDstSize) return -1;
    if (pSrcData[0] == ZGFX_SEGMENTED_MULTIPART) return decompressMultipart(zgfx, pSrcData, SrcSize, ppDstData, pDstSize);
    if (pSrcData[0] != ZGFX_SEGMENTED_SINGLE) return -1;
    if (!decodeSegment(zgfx, pSrcData + 1, SrcSize - 1)) return -1;
    auto* buffer = static_cast<uint8_t*>(std::malloc(zgfx->OutputCount ? zgfx->OutputCount : 1));
    if (!buffer) return -1;
    std::memcpy(buffer, zgfx->OutputBuffer, zgfx->OutputCount);
    *ppDstData = buffer;
    *pDstSize = zgfx->OutputCount;
    return 1;
}

int zgfx_compress(ZGFX_CONTEXT*, const unsigned char*, unsigned int, unsigned char**, unsigned int*, unsigned int*)
{
    return 1;
}
