#include "Engine/RemoteConnection/HVPaintedArea.h"

#include <algorithm>

void HVPaintedArea::add(const YIntRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0 || rect.x >= kLimit || rect.y >= kLimit) return;
    const int64_t left = std::clamp<int64_t>(rect.x, 0, kLimit);
    const int64_t right = std::clamp<int64_t>(rect.x + std::min<int64_t>(rect.width, 2 * kLimit), 0, kLimit);
    const int64_t top = std::clamp<int64_t>(rect.y, 0, kLimit);
    const int64_t bottom = std::clamp<int64_t>(rect.y + std::min<int64_t>(rect.height, 2 * kLimit), 0, kLimit);
    if (left >= right || top >= bottom) return;
    if (rows_.size() < size_t(bottom)) rows_.resize(size_t(bottom));
    for (int64_t y = top; y < bottom; ++y) addSpan(rows_[size_t(y)], {int32_t(left), int32_t(right)});
}

void HVPaintedArea::addSpan(std::vector<Span>& row, Span span)
{
    // The row's spans are sorted and neither overlap nor touch: the new one swallows every span
    // it overlaps or touches and takes their place.
    auto first = std::lower_bound(row.begin(), row.end(), span.first,
                                  [](const Span& s, int32_t x) { return s.second < x; });
    auto last = first;
    while (last != row.end() && last->first <= span.second) {
        span.first = std::min(span.first, last->first);
        span.second = std::max(span.second, last->second);
        ++last;
    }
    first = row.erase(first, last);
    row.insert(first, span);
}

bool HVPaintedArea::covers(int64_t width, int64_t height) const
{
    if (width <= 0 || height <= 0 || width > kLimit || height > kLimit || rows_.size() < size_t(height)) return false;
    for (int64_t y = 0; y < height; ++y) {
        const std::vector<Span>& row = rows_[size_t(y)];
        if (row.empty() || row.front().first > 0 || row.front().second < width) return false;
    }
    return true;
}
