#pragma once
// A render manager's three transaction tables and their life: submissions wait in the main
// table (or, from another thread while the drawing thread's window is open, in the requested
// table, which joins the main one when the window closes) until a commit moves them to the
// working table, whose entries the drawing thread's step applies and advances once a frame.
// Readers search requested (while the window is open), main and working, each from the newest
// entry to the oldest. The manager's mutex guards it.

#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"
#include "ZoduDideruz/GLToolkit/YGLTransactionTable.h"

#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class YGLObject;

class YGLRenderManagerTransactions {
public:
    // Into the table a submission goes to now; true when that is the main table, which a commit
    // has to follow.
    bool append(YSmartPtr<YGLStateTransactionEntry> entry);
    // An entry that runs from the next step without a commit.
    void appendWorking(YSmartPtr<YGLStateTransactionEntry> entry) { working_.append(std::move(entry)); }
    void markWorking() { workingActive_ = true; }
    bool workingActive() const { return workingActive_; }
    // Between changes every table is empty.
    bool empty() const;

    // Visits the live (not yet swept out) entries of the object for the key in search order;
    // the visitor answers true to stop.
    template <class F> void forEachEntryOf(const YGLObject* object, int32_t key, F&& visit) const
    {
        if (empty()) return;
        for (const YGLTransactionTable* table : searchOrder()) {
            if (!table) continue;
            const auto& entries = table->entriesForKey(key);
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                YGLStateTransactionEntry* entry = *it;
                if (entry->isRemoved() || entry->target() != object) continue;
                if (visit(table, entry)) return;
            }
        }
    }
    // The object whose newest pending list of the key holds the child, or null: an older list
    // an object has since replaced says nothing.
    YGLObject* newestListHolding(const YObject* child, int32_t key) const;
    void remove(YGLStateTransactionEntry* entry);

    bool windowOpen() const { return renderThreadWindow_; }
    void openWindow() { renderThreadWindow_ = true; }
    void closeWindow();
    // False when the main table had nothing.
    bool commit();
    // Applies and advances the working entries; true when one changed a property. A step that
    // stops the manager (the flag) ends the walk.
    bool step(double time, const bool& stopped);
    // Every entry of every table.
    template <class F> void forEachEntry(F&& visit) const
    {
        for (const YGLTransactionTable* table : {&working_, &main_, &requested_})
            for (uint64_t i = 0; i < table->count(); ++i)
                visit(table->entryAt(i));
    }
    // A stop: nothing runs any more and every table is emptied.
    void clear();
    // The tables emptied as they are.
    void drop();

private:
    struct SearchOrder {
        const YGLTransactionTable* tables[3];
        const YGLTransactionTable* const* begin() const { return tables; }
        const YGLTransactionTable* const* end() const { return tables + 3; }
    };
    SearchOrder searchOrder() const
    {
        return {{renderThreadWindow_ ? &requested_ : nullptr, &main_, &working_}};
    }

    YGLTransactionTable working_;
    YGLTransactionTable main_;
    YGLTransactionTable requested_;
    bool renderThreadWindow_ = false;
    bool workingActive_ = false;
    bool stepping_ = false;
};
