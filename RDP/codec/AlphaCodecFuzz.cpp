// Fuzzes alpha_decompress with outside bytes: the first two bytes give the rectangle's place and
// size inside a small plane, the rest is the bitmap. Never a crash or a write outside the plane.

#include "RDP/codec/AlphaCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    constexpr unsigned kStep = 32 * 4, kRows = 32;
    std::vector<uint8_t> plane(kStep / 4 * kRows);
    unsigned x = data[0] & 0x0F, width = 1 + (data[0] >> 4);
    unsigned y = data[1] & 0x0F, height = 1 + (data[1] >> 4);
    size_t length = size - 2;
    auto* bitmap = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(bitmap, data + 2, length);
    alpha_decompress(bitmap, unsigned(length), plane.data(), x, y, width, height, kStep, 0x20010888u);
    std::free(bitmap);
    return 0;
}
