#pragma once
// Distances kept free inside a view's edges, in points.

struct HVEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};
