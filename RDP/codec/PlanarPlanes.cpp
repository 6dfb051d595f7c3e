#include "RDP/codec/PlanarPlanes.h"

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

// A raw byte of a later row: the difference from the pixel above.
inline uint8_t deltaOf(uint8_t b)
{
    int d = b & 1 ? -int(b >> 1) - 1 : int(b >> 1);
    return uint8_t(d);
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

void planar_rle_decode_plane(const uint8_t* src, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height,
                             int channel)
{
    uint8_t* row = row0 + channel;
    for (uint32_t y = 0; y < height; y++, row += step) {
        uint8_t* out = row;
        uint32_t x = 0;
        uint8_t last = 0;
        while (x < width) {
            uint32_t raw, run;
            splitControl(*src++, raw, run);
            x += raw + run;
            if (y == 0) {
                for (; raw; raw--, out += 4) *out = last = *src++;
                for (; run; run--, out += 4) *out = last;
            } else {
                for (; raw; raw--, out += 4) *out = uint8_t(out[-step] + (last = deltaOf(*src++)));
                for (; run; run--, out += 4) *out = uint8_t(out[-step] + last);
            }
        }
    }
}

void planar_raw_decode_plane(const uint8_t* src, uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height,
                             int channel)
{
    uint8_t* row = row0 + channel;
    for (uint32_t y = 0; y < height; y++, row += step) {
        uint8_t* out = row;
        for (uint32_t x = 0; x < width; x++, out += 4) *out = *src++;
    }
}

void planar_fill_channel(uint8_t* row0, ptrdiff_t step, uint32_t width, uint32_t height, int channel, uint8_t value)
{
    uint8_t* row = row0 + channel;
    for (uint32_t y = 0; y < height; y++, row += step) {
        uint8_t* out = row;
        for (uint32_t x = 0; x < width; x++, out += 4) *out = value;
    }
}
