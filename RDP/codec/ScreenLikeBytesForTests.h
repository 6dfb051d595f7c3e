#pragma once
// Test and benchmark helper: bytes as a screen hands them to bulk compression, made of repeated
// pixel rows, text runs, fills and short stretches of noise.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace halvane::test {

inline std::vector<uint8_t> screenLikeBytes(std::mt19937& rng, size_t size)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(256);
    for (uint8_t& b : row) b = uint8_t(rng());
    const std::string text = "File  Edit  View  Terminal  Help  ~/work$ make -j3 ";
    while (out.size() < size) {
        switch (rng() % 4) {
        case 0:
            for (int i = 0, n = int(rng() % 4) + 1; i < n; i++) out.insert(out.end(), row.begin(), row.end());
            break;
        case 1:
            out.insert(out.end(), text.begin(), text.end());
            break;
        case 2:
            out.insert(out.end(), rng() % 300 + 3, uint8_t(rng() % 2 ? 0xFF : 0x00));
            break;
        default:
            for (int i = 0, n = int(rng() % 64) + 1; i < n; i++) out.push_back(uint8_t(rng()));
        }
    }
    out.resize(size);
    return out;
}

} // namespace halvane::test
