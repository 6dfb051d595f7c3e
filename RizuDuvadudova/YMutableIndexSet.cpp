/*
 * Edits the sorted range list inherited from YIndexSet. Public calls cut their span with
 * clampedRange and ignore an empty one, then add by merging ranges or remove by trimming and
 * splitting them. Shifts build on the same steps: up splits a range and moves the upper part, down
 * removes a gap and closes it. Between calls the ranges stay sorted with at least one missing
 * index between neighbours, and the searches and early exits rely on that.
 */
#include "RizuDuvadudova/YMutableIndexSet.h"

const YClassName YMutableIndexSet::kClassName = "YMutableIndexSet";

YSmartPtr<YMutableIndexSet> YMutableIndexSet::indexSet()
{
    return YMake<YMutableIndexSet>();
}

YSmartPtr<YMutableIndexSet> YMutableIndexSet::indexSetWithIndex(uint64_t index)
{
    return YMake<YMutableIndexSet>(YRange{index, 1});
}

YSmartPtr<YMutableIndexSet> YMutableIndexSet::indexSetWithIndexesInRange(uint64_t location, uint64_t length)
{
    return YMake<YMutableIndexSet>(YRange{location, length});
}

YSmartPtr<YMutableIndexSet> YMutableIndexSet::indexSetWithIndexSet(const YIndexSet* other)
{
    YSmartPtr<YMutableIndexSet> set = YMake<YMutableIndexSet>();
    set->copyRangesOf(other);
    return set;
}

void* YMutableIndexSet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YIndexSet::cast(name);
}

// The {0, 0} of a new empty set (or the {n, 0} of an empty range maker) holds no index; it goes
// as soon as a real index arrives.
void YMutableIndexSet::dropEmptyRanges()
{
    // Walking backwards keeps the positions still to be visited valid after a removal.
    for (uint64_t i = ranges_.count; i-- > 0;)
        if (ranges_[i].length == 0) ranges_.removeAtIndex(i);
}

// Absorbs every following range that overlaps or touches range k.
void YMutableIndexSet::mergeForwardFrom(uint64_t k)
{
    while (k + 1 < ranges_.count && ranges_[k + 1].location <= YMaxRange(ranges_[k])) {
        uint64_t end = YMaxRange(ranges_[k]);
        uint64_t nextEnd = YMaxRange(ranges_[k + 1]);
        if (nextEnd > end) ranges_[k].length = nextEnd - ranges_[k].location;
        ranges_.removeAtIndex(k + 1);
    }
}

void YMutableIndexSet::addIndexesInRange(uint64_t location, uint64_t length)
{
    YRange span = clampedRange(location, length);
    if (span.length == 0) return;
    dropEmptyRanges();
    uint64_t end = YMaxRange(span);
    // The first range that reaches the span's start (touching counts).
    uint64_t k = 0;
    // The comparison is strict so that a range ending exactly at the span's start is merged.
    // Adding {5, 3} to {0, 5}, {8, 5} stops at the first range, widens it to {0, 8}, then absorbs
    // the second: {0, 13}.
    while (k < ranges_.count && YMaxRange(ranges_[k]) < span.location)
        ++k;
    if (k == ranges_.count || ranges_[k].location > end) {
        ranges_.insertAtIndex(span, k);
        return;
    }
    YRange& range = ranges_[k];
    uint64_t start = range.location < span.location ? range.location : span.location;
    uint64_t stop = YMaxRange(range) > end ? YMaxRange(range) : end;
    range = YRange{start, stop - start};
    mergeForwardFrom(k);
}

void YMutableIndexSet::addIndexes(const YIndexSet* other)
{
    // Adding a set to itself changes nothing, and the loop below would edit the list it is
    // walking.
    if (!other || other == this) return;
    for (const YRange& range : other->ranges())
        addIndexesInRange(range.location, range.length);
}

void YMutableIndexSet::addIndex(uint64_t index)
{
    addIndexesInRange(index, 1);
}

void YMutableIndexSet::removeAllIndexes()
{
    ranges_.resize(0);
}

bool YMutableIndexSet::removeSpan(YRange span)
{
    // The span covers [a, e). Removing {3, 9} from {0, 5}, {10, 5} gives a = 3 and e = 12: the
    // first range is cut to {0, 3}, the second becomes {12, 3}.
    uint64_t a = span.location;
    uint64_t e = YMaxRange(span);
    for (uint64_t i = 0; i < ranges_.count;) {
        YRange& range = ranges_[i];
        uint64_t end = YMaxRange(range);
        if (range.length == 0 || end <= a) {
            ++i;
            continue;
        }
        if (range.location >= e) break;
        if (range.location >= a && end <= e) {
            // The next range slides into position i, so i must not advance.
            ranges_.removeAtIndex(i);
        } else if (range.location < a && end > e) {
            // Only this range meets the span, so a failed split leaves the set as it was.
            if (!ranges_.insertAtIndex(YRange{e, end - e}, i + 1)) return false;
            // The entry is looked up again because the insertion may have moved the storage that
            // `range` refers to.
            ranges_[i].length = a - ranges_[i].location;
            return true;
        } else if (range.location < a) {
            range.length = a - range.location;
            ++i;
        } else {
            range = YRange{e, end - e};
            ++i;
        }
    }
    return true;
}

void YMutableIndexSet::removeIndexesInRange(uint64_t location, uint64_t length)
{
    YRange span = clampedRange(location, length);
    if (span.length) removeSpan(span);
}

void YMutableIndexSet::removeIndexes(const YIndexSet* other)
{
    if (!other) return;
    // Handled apart because removing while walking the same list would disturb the loop. A set
    // that is already empty keeps its placeholder range.
    if (other == this) {
        if (!isEmpty()) removeAllIndexes();
        return;
    }
    for (const YRange& range : other->ranges())
        removeIndexesInRange(range.location, range.length);
}

void YMutableIndexSet::removeIndex(uint64_t index)
{
    removeIndexesInRange(index, 1);
}

void YMutableIndexSet::shiftIndexesStartingAtIndex(uint64_t index, int64_t delta)
{
    if (delta == 0 || isEmpty()) return;
    // Negating INT64_MIN directly would overflow. Adding 1 first gives INT64_MAX, and the final
    // unsigned + 1 makes 2^63.
    if (delta > 0)
        shiftUp(index, static_cast<uint64_t>(delta));
    else
        shiftDown(index, static_cast<uint64_t>(-(delta + 1)) + 1);
}

void YMutableIndexSet::shiftUp(uint64_t index, uint64_t distance)
{
    uint64_t k = rangeEndingAfter(index);
    if (k == kNoRange) return;
    if (ranges_[k].location < index) {
        YRange upper{index, YMaxRange(ranges_[k]) - index};
        // The upper part is inserted before the lower one is shortened, so a failed insertion
        // loses no index. With {5, 5} shifted at 7 by 10, {7, 3} is split off and becomes {17, 3}.
        if (!ranges_.insertAtIndex(upper, k + 1)) return;
        ranges_[k].length = index - ranges_[k].location;
        ++k;
    }
    for (uint64_t i = k; i < ranges_.count; ++i) {
        YRange& range = ranges_[i];
        if (range.location >= UINT64_MAX - distance) {
            // This range and every later one would start past the largest index.
            ranges_.resize(i);
            return;
        }
        // The start still fits, but the end may not, so the moved range is cut again.
        range = clampedRange(range.location + distance, range.length);
    }
}

void YMutableIndexSet::shiftDown(uint64_t index, uint64_t distance)
{
    // The indexes in [index - distance, index) go, and so do those at or above index that
    // would fall below 0.
    uint64_t start = index >= distance ? index - distance : 0;
    uint64_t stop = index >= distance ? index : distance;
    // After this no range straddles index, and the ranges at or above it start at distance or
    // later, so the subtraction below cannot wrap.
    if (!removeSpan(YRange{start, stop - start})) return;
    uint64_t first = 0;
    while (first < ranges_.count && ranges_[first].location < index)
        ++first;
    for (uint64_t i = first; i < ranges_.count; ++i)
        ranges_[i].location -= distance;
    // All moved ranges keep their gaps, so only the seam can touch. Shifting {0, 3}, {8, 2} at 8
    // by -5 gives {0, 3}, {3, 2}, merged to {0, 5}.
    if (first > 0 && first < ranges_.count) mergeForwardFrom(first - 1);
}
