#pragma once
// Where a resting pointer scrolls the view: within 60 points of an edge the view scrolls toward
// that edge, fastest (30 points a frame) at the edge itself.

#include <cstdint>

struct HVGLEdgeScrollZones {
    static constexpr uint8_t kBottom = 1;
    static constexpr uint8_t kTop = 2;
    static constexpr uint8_t kLeft = 4;
    static constexpr uint8_t kRight = 8;

    // The pointer (x, y) in a view of w × h points, y growing upwards.
    static HVGLEdgeScrollZones compute(int64_t x, int64_t y, int64_t w, int64_t h);

    double vx = 0;
    double vy = 0;
    uint8_t bits = 0;
};
