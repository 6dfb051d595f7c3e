#pragma once
// One of the render manager's transaction tables: an array of entries per property key (0 to
// 199), oldest first, and one list of the same entries in the order they arrived. An entry sits
// in exactly one key array and in the list of one table. Leaving a table marks the entry; the
// marked entries are swept out of the arrays in one pass (sweep), so a frame that finishes
// thousands of entries costs one walk, not one search per entry. Readers skip marked entries.
// No lock of its own: the manager's mutex guards it.

#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"

#include <bitset>
#include <cstdint>
#include <vector>

class YGLTransactionTable {
public:
    static constexpr int32_t kKeyCount = 200;

    YGLTransactionTable();

    void append(YSmartPtr<YGLStateTransactionEntry> entry);
    // Marks the entry as gone; it stays in the arrays until the next sweep.
    void remove(YGLStateTransactionEntry* entry);
    // Drops the marked entries from the list and from the key arrays they were in.
    void sweep();
    // Appends every entry of this table, per key and in the list, to the other one, and empties
    // this one (the commit).
    void moveAllTo(YGLTransactionTable& other);
    // Drops every entry.
    void clear();

    bool isEmpty() const { return list_.empty(); }
    uint64_t count() const { return list_.size(); }
    const std::vector<YGLStateTransactionEntry*>& entriesForKey(int32_t key) const { return perKey_[key]; }
    // The list by index (it may grow while it is walked).
    YGLStateTransactionEntry* entryAt(uint64_t index) const { return list_[index].get(); }

private:
    std::vector<YSmartPtr<YGLStateTransactionEntry>> list_;
    std::vector<YGLStateTransactionEntry*> perKey_[kKeyCount];
    std::bitset<kKeyCount> marked_;
    bool anyMarked_ = false;
};
