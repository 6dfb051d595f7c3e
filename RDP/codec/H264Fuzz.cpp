// Fuzzes avc420_decompress with outside bytes: the first byte gives how many rectangles follow
// (8 bytes each, as the graphics pipeline reads them), the rest is the bitstream, decoded into a
// 64 x 48 surface by one context for the run. Never a crash or a read or write outside the
// decoded picture or the surface, whatever the rectangles say.

#include "RDP/codec/H264.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static H264_CONTEXT* context = [] {
        H264_CONTEXT* c = h264_context_new(0);
        if (c) h264_context_reset(c, 64, 48);
        return c;
    }();
    if (!context || size < 1) return 0;
    size_t count = data[0] & 7;
    if (size < 1 + count * 8) return 0;
    std::vector<RECTANGLE_16> rects(count + 1);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* r = data + 1 + i * 8;
        rects[i] = {uint16_t(r[0] | r[1] << 8), uint16_t(r[2] | r[3] << 8), uint16_t(r[4] | r[5] << 8),
                    uint16_t(r[6] | r[7] << 8)};
    }
    size_t length = size - 1 - count * 8;
    auto* stream = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(stream, data + 1 + count * 8, length);
    std::vector<uint8_t> surface(64 * 48 * 4);
    avc420_decompress(context, stream, unsigned(length), surface.data(), 0x20010888u, 64 * 4, 64, 48,
                      rects.data(), unsigned(count));
    std::free(stream);
    return 0;
}
