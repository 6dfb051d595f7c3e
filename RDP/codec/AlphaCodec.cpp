/*
 * Decodes an alpha bitmap into a rectangle of the plane. The header picks raw rows or runs; runs
 * are walked twice, first to check them and then to write, so a bad one leaves the plane
 * untouched.
 */
#include "RDP/codec/AlphaCodec.h"

#include "RDP/codec/CodecByteReader.h"

#include <cstring>

namespace {

constexpr uint16_t kAlphaCodecSignature = 0x414C;

// The runs must cover no more than the rectangle; checked whole before anything is written.
bool alphaRunsFit(CodecByteReader runs, uint64_t pixels)
{
    // 64 bits wide, so adding a 32-bit count cannot wrap before the comparison.
    uint64_t total = 0;
    while (runs.remaining() > 0) {
        uint8_t value = 0;
        uint32_t count = 0;
        if (!runs.u8(value) || runs.runLength(count) != 0) return false;
        total += count;
        if (total > pixels) return false;
    }
    return true;
}

// Needs runs that alphaRunsFit accepted, as the reads are unchecked here. A run wraps at the
// rectangle's edge: with width 4, a run of 6 from column 3 writes 1, 4 and 1 bytes over three
// rows.
void alphaFillRuns(CodecByteReader runs, uint8_t* plane, uint32_t x, uint32_t y, uint32_t width,
                   size_t rowBytes)
{
    uint32_t column = 0, row = 0;
    while (runs.remaining() > 0) {
        uint8_t value = 0;
        uint32_t count = 0;
        runs.u8(value);
        runs.runLength(count);
        while (count > 0) {
            uint32_t span = width - column < count ? width - column : count;
            std::memset(plane + size_t(y + row) * rowBytes + x + column, value, span);
            count -= span;
            column += span;
            if (column == width) column = 0, row++;
        }
    }
}

} // namespace

int alpha_decompress(unsigned char* bitmap, unsigned int length, unsigned char* plane, unsigned int x,
                     unsigned int y, unsigned int width, unsigned int height, unsigned int step,
                     unsigned int format)
{
    if (!bitmap || !plane || ((format >> 27) & 7) != 4) return -1;
    size_t rowBytes = step / 4;
    if (uint64_t(x) + width > rowBytes) return -1;
    CodecByteReader reader(bitmap, length);
    uint16_t signature = 0, compressed = 0;
    if (!reader.u16(signature) || signature != kAlphaCodecSignature || !reader.u16(compressed)) return -1;
    uint64_t pixels = uint64_t(width) * height;
    if (!compressed) {
        if (reader.remaining() != pixels) return -1;
        for (uint32_t row = 0; row < height; row++)
            std::memcpy(plane + size_t(y + row) * rowBytes + x, reader.bytes(width), width);
        return 1;
    }
    if (length < 5) return 1;
    // The reader is passed by value, so the check leaves it at the first run for the fill. Runs
    // that cover less than the rectangle pass, and the remaining pixels keep their alpha.
    if (!alphaRunsFit(reader, pixels)) return -1;
    alphaFillRuns(reader, plane, x, y, width, rowBytes);
    return 1;
}
