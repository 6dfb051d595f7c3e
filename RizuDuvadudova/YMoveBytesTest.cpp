#include "RizuDuvadudova/YMoveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Every placement of the destination against the source modulo 4 KiB that the pieces are used for
// and those around them, apart and overlapping either way, short and long: the bytes are
// memmove's, and nothing outside the destination changes.
TEST(YMoveBytes, MovesAsMemmoveDoesAtEveryPlacement)
{
    constexpr size_t kArena = 64 * 1024;
    std::vector<uint8_t> pattern(kArena);
    for (size_t i = 0; i < kArena; ++i)
        pattern[i] = uint8_t(i * 131 + (i >> 9));
    const size_t lengths[] = {0, 1, 2047, 2048, 2049, 7680, 10000};
    const ptrdiff_t apart[] = {0, 1, 16, 31, 32, 63, 64, 4096 + 16, 4096 + 40, 3 * 4096 + 1, -4096 + 16, -16};
    for (size_t length : lengths)
        for (ptrdiff_t delta : apart) {
            SCOPED_TRACE(std::to_string(length) + " bytes, destination " + std::to_string(delta) + " from the source");
            std::vector<uint8_t> ours = pattern, theirs = pattern;
            const size_t from = 20000;
            const size_t to = size_t(ptrdiff_t(from) + delta);
            YMoveBytes(ours.data() + to, ours.data() + from, length);
            std::memmove(theirs.data() + to, theirs.data() + from, length);
            ASSERT_EQ(ours, theirs);
        }
    // Two buffers, so that source and destination are apart: the destination at every placement
    // modulo 4 KiB, four bytes apart.
    std::vector<uint8_t> source(pattern.begin(), pattern.begin() + 15360), target(15360 + 8192);
    const auto base = reinterpret_cast<uintptr_t>(source.data()), start = reinterpret_cast<uintptr_t>(target.data());
    for (uintptr_t placement = 0; placement < 4096; placement += 4) {
        const size_t at = size_t((base + placement - start) & 4095);
        std::fill(target.begin(), target.end(), uint8_t(0xEE));
        YMoveBytes(target.data() + at, source.data(), source.size());
        ASSERT_EQ(std::vector<uint8_t>(target.begin() + ptrdiff_t(at), target.begin() + ptrdiff_t(at + source.size())),
                  source)
            << placement;
        ASSERT_EQ(std::count(target.begin(), target.end(), uint8_t(0xEE)),
                  ptrdiff_t(target.size() - source.size()) +
                      std::count(source.begin(), source.end(), uint8_t(0xEE)))
            << placement;
    }
}

} // namespace
