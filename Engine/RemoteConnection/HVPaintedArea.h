#pragma once
// The part of a screen that paints have covered since it was last cleared: the screenshot job
// takes its picture once every pixel of the screen was painted. Kept as the covered spans of each
// row, merged as they come, so asking whether a screen is covered costs one look a row.
//
// Coordinates are clipped to 0..kLimit (a session's screen is never larger), so no paint,
// however far off it claims to be, makes this keep more than kLimit rows.

#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>
#include <utility>
#include <vector>

class HVPaintedArea {
public:
    static constexpr int64_t kLimit = 0xFFFF;

    // Adds a painted rectangle; an empty one, or one wholly outside 0..kLimit, adds nothing.
    void add(const YIntRect& rect);
    void clear() { rows_.clear(); }
    // Whether every pixel of a screen of this size at the origin was painted; false for an
    // empty or larger than kLimit screen.
    bool covers(int64_t width, int64_t height) const;

private:
    using Span = std::pair<int32_t, int32_t>; // [first, second)
    static void addSpan(std::vector<Span>& row, Span span);

    std::vector<std::vector<Span>> rows_;
};
