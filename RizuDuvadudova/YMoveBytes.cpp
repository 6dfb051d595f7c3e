#include "RizuDuvadudova/YMoveBytes.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// From this length on the C library may copy with a string move.
constexpr size_t kShortestStringMove = 2048;
// The placements (destination ahead of the source, modulo 4 KiB) where that move is slow.
constexpr uintptr_t kSlowPlacements = 32;

// Forward, 64 bytes a step in unaligned 16-byte loads and stores: at these placements about as
// fast as the string move elsewhere (0.45 ms against 0.33 ms for a 1080p frame here; the string
// move takes 3 to 5 ms).
void copyInSteps(uint8_t* out, const uint8_t* in, size_t length)
{
    size_t done = 0;
#if defined(__SSE2__)
    for (; done + 64 <= length; done += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 48), d);
    }
#else
    // Pieces too short for a string move.
    for (; done + 1024 <= length; done += 1024)
        std::memcpy(out + done, in + done, 1024);
#endif
    std::memcpy(out + done, in + done, length - done);
}

} // namespace

void YMoveBytes(void* to, const void* from, size_t length)
{
    const auto target = reinterpret_cast<uintptr_t>(to), source = reinterpret_cast<uintptr_t>(from);
    const uintptr_t ahead = (target - source) & 4095;
    const bool apart = target >= source + length || source >= target + length;
    if (length < kShortestStringMove || ahead == 0 || ahead >= kSlowPlacements || !apart) {
        std::memmove(to, from, length);
        return;
    }
    copyInSteps(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), length);
}
