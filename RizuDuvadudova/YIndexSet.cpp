/*
 * Answers membership, neighbour, count and listing queries on a set of 64-bit indexes stored as
 * sorted ranges. Most of the work rests on two linear searches that skip empty ranges: one finds
 * the last range starting at or before an index, the other the first range ending after it. The
 * queries then compare the range found with the index or span asked for. Spans passed in are cut
 * first, so that their ends can be computed without wrapping.
 */
#include "RizuDuvadudova/YIndexSet.h"

#include "RizuDuvadudova/YMutableString.h"

const YClassName YIndexSet::kClassName = "YIndexSet";

YIndexSet::YIndexSet()
{
    ranges_.append(YRange{0, 0});
}

YIndexSet::YIndexSet(YRange range)
{
    ranges_.append(clampedRange(range.location, range.length));
}

YSmartPtr<YIndexSet> YIndexSet::indexSet()
{
    return YMake<YIndexSet>();
}

YSmartPtr<YIndexSet> YIndexSet::indexSetWithIndex(uint64_t index)
{
    // For the index 2^64 - 1 the length is cut to 0, so the result is an empty set.
    return YMake<YIndexSet>(YRange{index, 1});
}

YSmartPtr<YIndexSet> YIndexSet::indexSetWithIndexesInRange(uint64_t location, uint64_t length)
{
    return YMake<YIndexSet>(YRange{location, length});
}

YSmartPtr<YIndexSet> YIndexSet::indexSetWithIndexSet(const YIndexSet* other)
{
    YSmartPtr<YIndexSet> set = YMake<YIndexSet>();
    set->copyRangesOf(other);
    return set;
}

void YIndexSet::copyRangesOf(const YIndexSet* other)
{
    if (!other || other == this) return;
    YTRawArray<YRange> copy(YTRawArray<YRange>::kGrowable);
    // The copy is built aside and swapped in last, so a failure here leaves the present ranges
    // untouched.
    if (!copy.replaceRange(0, 0, other->ranges_.data, other->ranges_.count)) return;
    ranges_.swap(copy);
}

YSmartPtr<YString> YIndexSet::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendFormat("[number of indexes: %llu (in %llu ranges), indexes: ([",
                       static_cast<unsigned long long>(count()),
                       static_cast<unsigned long long>(ranges_.count));
    uint64_t listed = 0;
    for (const YRange& range : ranges_) {
        for (uint64_t index = range.location; index < YMaxRange(range); ++index) {
            // Tested before an index is written, so the dots appear only when at least one more
            // index remains. The counter runs on across ranges.
            if (listed == kDescriptionIndexLimit) {
                text->appendCString(", ...", kYStringEncodingASCII);
                text->appendCString("])", kYStringEncodingASCII);
                return text;
            }
            if (listed++) text->appendCString(", ", kYStringEncodingASCII);
            text->appendFormat("%llu", static_cast<unsigned long long>(index));
        }
    }
    text->appendCString("])", kYStringEncodingASCII);
    return text;
}

void* YIndexSet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YRange YIndexSet::clampedRange(uint64_t location, uint64_t length)
{
    // Example: location 2^64 - 3 with length 10 leaves room for 2, so the range ends at 2^64 - 1
    // and its last index is 2^64 - 2.
    uint64_t room = UINT64_MAX - location;
    return YRange{location, length < room ? length : room};
}

bool YIndexSet::isEmpty() const
{
    // Only the first range is looked at, which relies on no empty range standing before a
    // non-empty one.
    return ranges_.count == 0 || ranges_[0].length == 0;
}

uint64_t YIndexSet::rangeAtOrBefore(uint64_t x) const
{
    uint64_t found = kNoRange;
    // Stopping at the first location above x needs the sorted order. The range found may end
    // before x: with {0, 3} and {8, 13}, x = 5 gives the first one.
    for (uint64_t i = 0; i < ranges_.count && ranges_[i].location <= x; ++i)
        if (ranges_[i].length) found = i;
    return found;
}

uint64_t YIndexSet::rangeEndingAfter(uint64_t x) const
{
    for (uint64_t i = 0; i < ranges_.count; ++i)
        if (ranges_[i].length && YMaxRange(ranges_[i]) > x) return i;
    return kNoRange;
}

bool YIndexSet::isEqualToIndexSet(const YIndexSet* other) const
{
    if (!other || other->ranges_.count != ranges_.count) return false;
    for (uint64_t i = 0; i < ranges_.count; ++i)
        if (!(ranges_[i] == other->ranges_[i])) return false;
    return true;
}

uint64_t YIndexSet::count() const
{
    // The sum cannot overflow, because the ranges are disjoint and end at 2^64 - 1 at the latest.
    uint64_t sum = 0;
    for (const YRange& range : ranges_)
        sum += range.length;
    return sum;
}

uint64_t YIndexSet::firstIndex() const
{
    // Without the test, the {0, 0} of a new set would report index 0 as a member.
    return isEmpty() ? YNotFound : ranges_[0].location;
}

uint64_t YIndexSet::lastIndex() const
{
    if (isEmpty()) return YNotFound;
    return YMaxRange(ranges_[ranges_.count - 1]) - 1;
}

uint64_t YIndexSet::getIndexes(uint64_t* buffer, uint64_t capacity, YRange* range) const
{
    if (!buffer || capacity == 0) return 0;
    uint64_t from = 0;
    uint64_t end = UINT64_MAX;
    if (range) {
        YRange span = clampedRange(range->location, range->length);
        from = span.location;
        end = YMaxRange(span);
    }
    uint64_t written = 0;
    // kNoRange is the largest 64-bit value, so when no range is found the loop condition fails at
    // once.
    for (uint64_t i = rangeEndingAfter(from); i < ranges_.count && written < capacity; ++i) {
        const YRange& stored = ranges_[i];
        if (stored.location >= end) break;
        // From here to stop is the overlap of the stored range with the span: [2, 5) asked for [3,
        // 11) lists 3 and 4.
        uint64_t index = stored.location > from ? stored.location : from;
        uint64_t stop = YMaxRange(stored) < end ? YMaxRange(stored) : end;
        while (index < stop && written < capacity)
            buffer[written++] = index++;
    }
    if (range && written) {
        uint64_t next = buffer[written - 1] + 1;
        // The end must be worked out before location changes. After 3 and 4 are written from {3,
        // 8}, the end is 11 and the range becomes {5, 6}.
        uint64_t spanEnd = YMaxRange(clampedRange(range->location, range->length));
        range->location = next;
        range->length = spanEnd - next;
    }
    return written;
}

bool YIndexSet::containsIndexesInRange(uint64_t location, uint64_t length) const
{
    YRange span = clampedRange(location, length);
    if (span.length == 0) return true;
    uint64_t k = rangeEndingAfter(span.location);
    if (k == kNoRange) return false;
    // Looking at one range is enough: stored ranges are merged, so a span without gaps cannot
    // stretch over two of them.
    return ranges_[k].location <= span.location && YMaxRange(ranges_[k]) >= YMaxRange(span);
}

bool YIndexSet::containsIndexes(const YIndexSet* other) const
{
    if (!other) return true;
    for (const YRange& range : other->ranges_)
        if (!containsIndexesInRange(range.location, range.length)) return false;
    return true;
}

// 2^64 - 1 cannot be stored (the end of its range would not fit).
bool YIndexSet::containsIndex(uint64_t index) const
{
    // The first test is needed because a span at 2^64 - 1 is cut to length 0, and an empty span
    // counts as contained.
    return index != UINT64_MAX && containsIndexesInRange(index, 1);
}

uint64_t YIndexSet::indexGreaterThanIndex(uint64_t index) const
{
    uint64_t k = rangeEndingAfter(index);
    if (k == kNoRange) return YNotFound;
    const YRange& range = ranges_[k];
    if (index < range.location) return range.location;
    // The sum cannot wrap, since index lies below the end of this range. For the last index of a
    // range the answer is the start of the next non-empty one.
    if (index + 1 < YMaxRange(range)) return index + 1;
    for (uint64_t i = k + 1; i < ranges_.count; ++i)
        if (ranges_[i].length) return ranges_[i].location;
    return YNotFound;
}

uint64_t YIndexSet::indexGreaterThanOrEqualToIndex(uint64_t index) const
{
    uint64_t k = rangeEndingAfter(index);
    if (k == kNoRange) return YNotFound;
    // An index inside the range answers itself; one in a gap moves up to the range's start.
    return index > ranges_[k].location ? index : ranges_[k].location;
}

uint64_t YIndexSet::indexLessThanIndex(uint64_t index) const
{
    // Subtracting 1 from 0 would wrap to the top and answer with the last index.
    if (index == 0) return YNotFound;
    return indexLessThanOrEqualToIndex(index - 1);
}

uint64_t YIndexSet::indexLessThanOrEqualToIndex(uint64_t index) const
{
    uint64_t k = rangeAtOrBefore(index);
    if (k == kNoRange) return YNotFound;
    uint64_t last = YMaxRange(ranges_[k]) - 1;
    // An index in the gap after the range falls back to the range's last member: 5 after {0, 3}
    // gives 2.
    return index < last ? index : last;
}

bool YIndexSet::intersectsIndexesInRange(uint64_t location, uint64_t length) const
{
    YRange span = clampedRange(location, length);
    if (span.length == 0) return false;
    uint64_t k = rangeEndingAfter(span.location);
    // The range found ends after the span's start, so they meet if it also starts before the
    // span's end. Later ranges start higher still and need no look.
    return k != kNoRange && ranges_[k].location < YMaxRange(span);
}
