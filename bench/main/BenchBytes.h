#pragma once
// Input the benchmarks share: bytes that compress and predict like noise, the same on every run.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvane::bench {

// `size` bytes of a linear congruential sequence started at `seed`.
std::vector<uint8_t> noiseBytes(size_t size, uint32_t seed);

} // namespace halvane::bench
