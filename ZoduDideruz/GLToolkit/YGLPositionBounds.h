#pragma once
// The smallest and largest position of a model's vertices, gathered a run of vertices at a time:
// a reader that copies vertices can look at each run while it is still in the cache instead of
// walking the whole array again. A vertex's position is its first one to three floats (as many as
// the layout's position count says, at most three). A layout of fewer than three floats a vertex
// or without positions, or no vertex at all, gives the empty box.

#include "ZoduDideruz/GLToolkit/YGLBBox.h"
#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"

#include <cstddef>

class YGLPositionBounds {
public:
    explicit YGLPositionBounds(const YGLModelSettings& settings);

    // Takes `count` whole vertices of the layout's size.
    void add(const float* vertices, size_t count);
    YGLBBox box() const;

private:
    void addFourLanes(const float* vertices, size_t count);

    size_t floats_;
    int axes_;
    bool empty_ = true;
    // The fourth lane lets a vertex of four or more floats be taken in one step; it is never read out.
    float low_[4] = {};
    float high_[4] = {};
};
