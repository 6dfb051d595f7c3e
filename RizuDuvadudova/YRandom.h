#pragma once
// Random numbers: bytes from the kernel's generator for anything secret (keys, nonces, GUIDs),
// and the C library's pseudo-random generator for everything else.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <cstdint>

namespace YRandom {

// Seeds the pseudo-random generator from the time of day (seconds x 1000000 + microseconds,
// wrapped to 32 bits).
void seedWithTime();
void setSeed(uint32_t seed);

// 0 .. 2147483647 from the C library's shared generator; the first call in the process seeds it
// from the time of day. Predictable: never for keys, nonces or anything an attacker may guess.
int64_t pseudoRandom();

// Fills exactly `length` bytes from getrandom(). 0 on success; -1 when the kernel's generator
// fails (there is no fallback to a weaker source). A null buffer with a non-zero length is -5.
YResult fillRandomBytes(void* buffer, size_t length);

} // namespace YRandom
