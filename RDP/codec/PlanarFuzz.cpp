// Fuzzes planar_decompress with outside bytes: the first byte picks a flip, an offset and a 32- or
// 16-bit destination, the next two a width (up to 100, past two runs of 47) and a height; never a
// crash or an access outside the stream or the destination surface.

#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    static BITMAP_PLANAR_CONTEXT* context = hrdp_bitmap_planar_context_new(0, 64, 64);
    int width = 1 + data[1] % 100, height = 1 + data[2] % 40;
    bool flip = data[0] & 4, wide = data[0] & 8;
    int x = (data[0] >> 4) & 3, y = data[0] >> 6;
    uint32_t format = wide ? HRDP_PIXEL_FORMAT_XRGB32 : HRDP_PIXEL_FORMAT_RGB565;
    int pixelBytes = wide ? 4 : 2, surfaceW = width + x, surfaceH = height + y;
    size_t length = size - 3;
    auto* src = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(src, data + 3, length);
    auto* dst = static_cast<uint8_t*>(std::malloc(size_t(surfaceW) * surfaceH * pixelBytes));
    planar_decompress(context, src, uint32_t(length), &dst, format, surfaceW * pixelBytes, x, y, width, height, flip);
    std::free(dst);
    std::free(src);
    return 0;
}
