// Fuzzes bitmap decompression with outside bytes: the first byte picks the depth and a small
// size, the rest is the stream; never a crash or an access outside the stream or the bitmap.

#include "RDP/codec/BitmapDecompress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const int depths[] = {8, 15, 16, 24, 32};
    int bpp = depths[data[0] % 5];
    int width = 1 + (data[1] & 0x3F), height = 1 + (data[1] >> 6) * 9 + (data[0] >> 5);
    size_t length = size - 2;
    // Exact copies, so that ASan sees any access past the stream or the bitmap.
    auto* src = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(src, data + 2, length);
    size_t out = size_t(width) * height * (bpp == 8 ? 1 : bpp == 24 ? 3 : bpp == 32 ? 4 : 2);
    auto* dst = static_cast<uint8_t*>(std::malloc(out));
    bitmap_decompress(src, dst, width, height, uint32_t(length), bpp, bpp, data[0] & 0x80);
    std::free(dst);
    std::free(src);
    return 0;
}
