#include "ZoduDideruz/GLToolkit/YGLPositionBounds.h"

#include <algorithm>
#include <cstring>

YGLPositionBounds::YGLPositionBounds(const YGLModelSettings& settings)
    : floats_(settings.floatsPerVertex > 0 ? size_t(settings.floatsPerVertex) : 0),
      axes_(floats_ < 3 ? 0 : std::clamp(settings.componentCounts[YGLModelSettings::kVertex], 0, 3))
{
}

void YGLPositionBounds::add(const float* vertices, size_t count)
{
    if (axes_ == 0 || count == 0) return;
    if (empty_) {
        for (int a = 0; a < axes_; ++a) low_[a] = high_[a] = vertices[a];
        empty_ = false;
    }
    if (axes_ == 3 && floats_ >= 4) return addFourLanes(vertices, count);
    for (size_t v = 0; v < count; ++v) {
        const float* p = vertices + v * floats_;
        for (int a = 0; a < axes_; ++a) {
            low_[a] = std::min(low_[a], p[a]);
            high_[a] = std::max(high_[a], p[a]);
        }
    }
}

namespace {

// Four floats as one value (GCC's and Clang's vector extension), so that a vertex takes one vector
// minimum and one maximum.
using Lanes = float __attribute__((vector_size(16)));

Lanes lanesAt(const float* p)
{
    Lanes value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

// The same comparisons as std::min and std::max, lane by lane: a NaN never replaces a bound.
void YGLPositionBounds::addFourLanes(const float* vertices, size_t count)
{
    Lanes low = lanesAt(low_), high = lanesAt(high_);
    for (size_t v = 0; v < count; ++v) {
        Lanes p = lanesAt(vertices + v * floats_);
        low = p < low ? p : low;
        high = high < p ? p : high;
    }
    std::memcpy(low_, &low, sizeof low);
    std::memcpy(high_, &high, sizeof high);
}

YGLBBox YGLPositionBounds::box() const
{
    YGLBBox box;
    if (empty_) return box;
    double* origin[3] = {&box.x, &box.y, &box.z};
    double* extent[3] = {&box.width, &box.height, &box.depth};
    for (int a = 0; a < axes_; ++a) {
        *origin[a] = low_[a];
        *extent[a] = double(high_[a]) - double(low_[a]);
    }
    return box;
}
