#pragma once
// A set of unsigned 64-bit indexes (typically the selected rows of a list), kept as a list of
// ranges sorted by location, disjoint and merged (no range starts where the previous one ends).
//
// A new empty set holds the single range {0, 0}; a set emptied by removal holds no ranges. Both
// answer every query as empty, but they are not isEqualToIndexSet to each other. Indexes run up
// to 2^64 - 2: a location plus a length that would pass 2^64 - 1 is cut there. The answer
// "no such index" is YNotFound.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YString;

class YIndexSet : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Holds {0, 0}.
    static constexpr uint64_t kDescriptionIndexLimit = 10000;

    YIndexSet();
    // Holds the one range given (cut at the largest index); a length of 0 gives an empty set.
    explicit YIndexSet(YRange range);

    static YSmartPtr<YIndexSet> indexSet();
    static YSmartPtr<YIndexSet> indexSetWithIndex(uint64_t index);
    static YSmartPtr<YIndexSet> indexSetWithIndexesInRange(uint64_t location, uint64_t length);
    // A copy of the other's ranges; null gives a new empty set.
    static YSmartPtr<YIndexSet> indexSetWithIndexSet(const YIndexSet* other);

    // "[number of indexes: N (in R ranges), indexes: ([i, j])". A set of more than
    // kDescriptionIndexLimit indexes lists that many, then ", ..." (a range may span 2^64 indexes).
    YSmartPtr<YString> description() const override;
    void* cast(YClassName name) const override;

    // Same number of ranges, identical one by one. Null is never equal.
    virtual bool isEqualToIndexSet(const YIndexSet* other) const;
    virtual uint64_t count() const;
    virtual uint64_t firstIndex() const;
    virtual uint64_t lastIndex() const;
    // Writes up to capacity indexes in ascending order into buffer and answers how many. With a
    // range, only indexes inside it are listed, and afterwards its location is moved past the last
    // index written (its end stays), so that repeated calls walk through the range.
    virtual uint64_t getIndexes(uint64_t* buffer, uint64_t capacity, YRange* range) const;
    // Every index of [location, location + length) is a member; true for an empty span.
    virtual bool containsIndexesInRange(uint64_t location, uint64_t length) const;
    // Every member of the other is a member of this set (null or empty: true).
    virtual bool containsIndexes(const YIndexSet* other) const;
    virtual bool containsIndex(uint64_t index) const;
    virtual uint64_t indexGreaterThanIndex(uint64_t index) const;
    virtual uint64_t indexGreaterThanOrEqualToIndex(uint64_t index) const;
    virtual uint64_t indexLessThanIndex(uint64_t index) const;
    virtual uint64_t indexLessThanOrEqualToIndex(uint64_t index) const;
    // Some member lies in [location, location + length); false for an empty span.
    virtual bool intersectsIndexesInRange(uint64_t location, uint64_t length) const;

    bool isEmpty() const;
    // The stored ranges, for inspection (read only).
    const YTRawArray<YRange>& ranges() const { return ranges_; }

protected:
    static constexpr uint64_t kNoRange = UINT64_MAX;

    // The location, and the length cut so that location + length does not pass 2^64 - 1.
    static YRange clampedRange(uint64_t location, uint64_t length);
    // The last non-empty range whose location is at most x, or kNoRange.
    uint64_t rangeAtOrBefore(uint64_t x) const;
    // The first non-empty range whose end is above x, or kNoRange.
    uint64_t rangeEndingAfter(uint64_t x) const;
    void copyRangesOf(const YIndexSet* other);

    YTRawArray<YRange> ranges_{YTRawArray<YRange>::kGrowable};
};
