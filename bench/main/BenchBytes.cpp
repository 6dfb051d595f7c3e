#include "bench/main/BenchBytes.h"

namespace halvane::bench {

std::vector<uint8_t> noiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

} // namespace halvane::bench
