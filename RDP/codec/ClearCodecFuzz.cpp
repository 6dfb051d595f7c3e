// Fuzzes clear_decompress with outside bytes: the first two bytes give the rectangle's size inside
// a small surface with a guard row on each side, the rest is the bitmap. One context for the run,
// so the caches filled by earlier inputs are used by later ones. Never a crash, an access outside
// the bitmap or the caches, or a write outside the rectangle.

#include "RDP/codec/ClearCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static CLEAR_CONTEXT* context = clear_context_new(0);
    if (!context) return 0;
    constexpr int kWidth = 64, kHeight = 64, kStep = kWidth * 4;
    std::vector<uint8_t> surface(size_t(kStep) * (kHeight + 2), 0xA5);
    int width = 1 + (data[0] & 0x3F), height = 1 + (data[1] & 0x3F);
    size_t length = size - 2;
    auto* bitmap = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(bitmap, data + 2, length);
    uint8_t* destination = surface.data();
    clear_decompress(context, bitmap, unsigned(length), &destination,
                     (data[0] & 0x40) ? 0x20020888u : 0x20010888u, kStep, 0, 1, width, height);
    std::free(bitmap);
    for (int i = 0; i < kStep; i++)
        if (surface[size_t(i)] != 0xA5 || surface[surface.size() - 1 - size_t(i)] != 0xA5) std::abort();
    for (int row = 1; row <= kHeight; row++)
        for (int x = row > height ? 0 : width; x < kWidth; x++)
            if (std::memcmp(&surface[size_t(row) * kStep + size_t(x) * 4], "\xA5\xA5\xA5\xA5", 4) != 0)
                std::abort();
    return 0;
}
