/*
 * Turns a pointer position into scroll speeds and edge bits, testing each axis on its own so that
 * a corner scrolls both ways. With y = 15 in a tall view the share is 0.75, so vy is -22.5 with
 * kBottom set.
 */
#include "Engine/ViewerScene/Layers/HVGLEdgeScrollZones.h"

namespace {

constexpr int64_t kEdgeScrollZoneWidth = 60;
constexpr double kEdgeScrollTopSpeed = 30;

// The share of full speed at a distance into the zone, in single precision.
double edgeScrollShare(int64_t distance)
{
    // Falls in a straight line: 1 at the edge, 0.5 at distance 30, 0 at 60, where the bit is still
    // set.
    return double(1.0f - float(distance) / float(kEdgeScrollZoneWidth));
}

} // namespace

HVGLEdgeScrollZones HVGLEdgeScrollZones::compute(int64_t x, int64_t y, int64_t w, int64_t h)
{
    HVGLEdgeScrollZones zones;
    bool outside = x < 0 || x > w;
    if (!outside && y >= 0 && y <= kEdgeScrollZoneWidth) {
        zones.vy = -kEdgeScrollTopSpeed * edgeScrollShare(y);
        zones.bits |= kBottom;
    }
    // In a view less than 120 points high the zones overlap; this later test then decides the
    // speed while both bits stay set.
    if (!outside && y >= h - kEdgeScrollZoneWidth && y <= h) {
        zones.vy = kEdgeScrollTopSpeed * edgeScrollShare(h - y);
        zones.bits |= kTop;
    }
    bool rows = y >= 0 && y <= h;
    if (rows && x >= 0 && x <= kEdgeScrollZoneWidth) {
        zones.vx = kEdgeScrollTopSpeed * edgeScrollShare(x);
        zones.bits |= kLeft;
    }
    if (rows && x >= w - kEdgeScrollZoneWidth && x <= w) {
        zones.vx = -kEdgeScrollTopSpeed * edgeScrollShare(w - x);
        zones.bits |= kRight;
    }
    return zones;
}
