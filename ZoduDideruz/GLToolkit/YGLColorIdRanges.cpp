/*
 * Hands out picking identifiers from the end of a sorted list of free ranges and takes them back,
 * joining neighbours. Taking shrinks or drops the last range, while giving back searches from the
 * front for the place of the run, so both keep the list sorted and free of empty ranges.
 */
#include "ZoduDideruz/GLToolkit/YGLColorIdRanges.h"

#include <algorithm>

YGLColorIdRanges::YGLColorIdRanges() : ranges_{{1, 16777214}} {}

std::vector<uint32_t> YGLColorIdRanges::take(int64_t n)
{
    std::vector<uint32_t> ids;
    while (n > 0 && !ranges_.empty()) {
        Range& range = ranges_.back();
        int64_t m = std::min(n, range.second);
        // Taken from the upper end, so the start stays put: from (10, 3), two identifiers are 11
        // and 12, leaving (10, 1).
        for (int64_t id = range.first + range.second - m; id < range.first + range.second; ++id)
            ids.push_back(uint32_t(id));
        range.second -= m;
        n -= m;
        if (range.second == 0) ranges_.pop_back();
    }
    return ids;
}

// Expects a run wholly outside the free ranges, as only touching ends are compared.
void YGLColorIdRanges::giveBack(int64_t start, int64_t length)
{
    if (length <= 0) return;
    int64_t end = start + length;
    for (size_t i = 0; i < ranges_.size(); ++i) {
        Range& range = ranges_[i];
        if (range.first + range.second == start) {
            range.second += length;
            // The longer range may now reach the next one: (8, 2) between (5, 3) and (10, 2) gives
            // (5, 7).
            if (i + 1 < ranges_.size() && ranges_[i + 1].first == range.first + range.second) {
                range.second += ranges_[i + 1].second;
                ranges_.erase(ranges_.begin() + long(i) + 1);
            }
            return;
        }
        if (range.first == end) {
            range.first = start;
            range.second += length;
            if (i > 0 && ranges_[i - 1].first + ranges_[i - 1].second == start) {
                ranges_[i - 1].second += range.second;
                ranges_.erase(ranges_.begin() + long(i));
            }
            return;
        }
        if (range.first > end) {
            ranges_.insert(ranges_.begin() + long(i), Range{start, length});
            return;
        }
    }
    ranges_.emplace_back(start, length);
}

void YGLColorIdRanges::giveBackAll(const std::vector<uint32_t>& ids)
{
    if (ids.empty()) return;
    int64_t start = ids[0];
    int64_t length = 1;
    for (size_t i = 1; i < ids.size(); ++i) {
        if (int64_t(ids[i]) == start + length) {
            ++length;
            continue;
        }
        giveBack(start, length);
        start = ids[i];
        length = 1;
    }
    // The loop gives a run back only when the next one begins, so the last is still open here.
    giveBack(start, length);
}
