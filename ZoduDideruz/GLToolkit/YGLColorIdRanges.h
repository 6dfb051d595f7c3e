#pragma once
// The free colour identifiers of one scene: ranges (start, length), sorted by start and merged,
// from which picking colours are taken and to which they are given back. A new set holds the
// single range (1, 16777214), identifiers 1 to 0xFFFFFE: 0 and 0xFFFFFF (white, the colour a
// picking pass clears to) are never handed out. Not thread-safe: the render manager guards it.

#include <cstdint>
#include <utility>
#include <vector>

class YGLColorIdRanges {
public:
    using Range = std::pair<int64_t, int64_t>;

    YGLColorIdRanges();
    // A set with the given free ranges, already sorted and merged.
    explicit YGLColorIdRanges(std::vector<Range> ranges) : ranges_(std::move(ranges)) {}

    // Takes up to n identifiers, the highest of the last range first, then of the ranges before
    // it; the identifiers come in ascending order within each range. Fewer than n when the
    // ranges ran out.
    std::vector<uint32_t> take(int64_t n);
    // Gives the run start .. start + length - 1 back, merging it with the ranges it touches.
    void giveBack(int64_t start, int64_t length);
    // Gives the identifiers back in array order, each run of consecutive identifiers as one range.
    void giveBackAll(const std::vector<uint32_t>& ids);

    const std::vector<Range>& ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};
