#pragma once
// An index set that adds, removes and shifts indexes, keeping its ranges sorted, disjoint and
// merged. Spans are cut at the largest index like the makers' (see YIndexSet.h); a span of length
// 0 changes nothing. When memory runs out an edit is left undone rather than half done.

#include "RizuDuvadudova/YIndexSet.h"

class YMutableIndexSet : public YIndexSet {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableIndexSet() = default;
    explicit YMutableIndexSet(YRange range) : YIndexSet(range) {}

    static YSmartPtr<YMutableIndexSet> indexSet();
    static YSmartPtr<YMutableIndexSet> indexSetWithIndex(uint64_t index);
    static YSmartPtr<YMutableIndexSet> indexSetWithIndexesInRange(uint64_t location, uint64_t length);
    static YSmartPtr<YMutableIndexSet> indexSetWithIndexSet(const YIndexSet* other);

    void* cast(YClassName name) const override;

    virtual void addIndexesInRange(uint64_t location, uint64_t length);
    virtual void addIndexes(const YIndexSet* other);
    virtual void addIndex(uint64_t index);
    // Leaves no ranges at all.
    virtual void removeAllIndexes();
    virtual void removeIndexesInRange(uint64_t location, uint64_t length);
    virtual void removeIndexes(const YIndexSet* other);
    virtual void removeIndex(uint64_t index);
    // delta > 0: every index at or above index moves up by delta (a range holding index is split
    // there); indexes carried past the largest index are dropped.
    // delta < 0: the indexes in [index + delta, index) are removed and every index at or above
    // index moves down by -delta (those that would fall below 0 are dropped); ranges that come
    // to touch are merged.
    virtual void shiftIndexesStartingAtIndex(uint64_t index, int64_t delta);

private:
    void dropEmptyRanges();
    // False (nothing changed) when a needed split finds no memory.
    bool removeSpan(YRange span);
    void mergeForwardFrom(uint64_t k);
    void shiftUp(uint64_t index, uint64_t distance);
    void shiftDown(uint64_t index, uint64_t distance);
};
