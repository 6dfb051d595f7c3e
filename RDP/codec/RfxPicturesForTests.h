#pragma once
// Test and benchmark helper: pictures for the RemoteFX encoder, a screen-like and a photo-like
// one, 32-bit pixels B, G, R, A, rows top down.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace halvane::test::rfx {

// A desktop: a flat background, window frames with title bars, lines of glyph-like strokes and a
// few icons of noise. Bytes B, G, R, A.
inline std::vector<uint8_t> screenLike(int width, int height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(width) * height * 4);
    auto fill = [&](int x0, int y0, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); y++)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); x++) {
                uint8_t* p = &px[(size_t(y) * width + x) * 4];
                p[0] = b, p[1] = g, p[2] = r, p[3] = 0xFF;
            }
    };
    fill(0, 0, width, height, 0x70, 0x50, 0x30);
    for (int w = 0; w < 6; w++) {
        int x0 = int(rng() % unsigned(width)), y0 = int(rng() % unsigned(height));
        int ww = 200 + int(rng() % 600), wh = 150 + int(rng() % 400);
        fill(x0, y0, ww, wh, 0xF0, 0xF0, 0xF0);
        fill(x0, y0, ww, 24, 0x40, 0x40, 0x40);
        for (int line = 40; line + 12 < wh; line += 18)
            for (int c = 8; c + 8 < ww; c += 8)
                if (rng() % 5)
                    for (int s = 0; s < 3; s++) fill(x0 + c + int(rng() % 6), y0 + line + int(rng() % 10), 1, 2, 0x20, 0x20, 0x20);
        for (int i = 0; i < 3; i++) {
            int ix = x0 + 10 + int(rng() % unsigned(ww)), iy = y0 + 30 + int(rng() % unsigned(wh));
            for (int y = iy; y < std::min(height, iy + 32); y++)
                for (int x = ix; x < std::min(width, ix + 32); x++) fill(x, y, 1, 1, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
        }
    }
    return px;
}

// Smooth colour fields with fine texture, as a photograph of a landscape gives them.
inline std::vector<uint8_t> photoLike(int width, int height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> grain(0.0, 1.5);
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double u = double(x) / width, v = double(y) / height;
            double r = 120 + 70 * std::sin(6.0 * u + 2.0 * v) + 30 * std::cos(17.0 * v);
            double g = 110 + 60 * std::sin(4.0 * v - 3.0 * u) + 25 * std::sin(23.0 * u * v);
            double b = 100 + 80 * std::cos(5.0 * u * v + 1.0) + 20 * std::sin(31.0 * u);
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            auto clamp = [](double c) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, c)))); };
            p[0] = clamp(b + grain(rng)), p[1] = clamp(g + grain(rng)), p[2] = clamp(r + grain(rng)), p[3] = 0xFF;
        }
    return px;
}

} // namespace halvane::test::rfx
