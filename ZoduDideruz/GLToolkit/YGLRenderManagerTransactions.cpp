/*
 * Keeps queued state changes in three tables and moves them towards being applied. New entries
 * enter the main table, or the requested one when another thread submits during a render-thread
 * window; commit() moves main to working, and step() runs the working entries and sweeps out the
 * finished ones.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerTransactions.h"

#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YThread.h"

#include <algorithm>
#include <vector>

// True means the entry is in the main table, where the next commit() finds it; false means it
// waits for closeWindow().
bool YGLRenderManagerTransactions::append(YSmartPtr<YGLStateTransactionEntry> entry)
{
    YGLTransactionTable* table = renderThreadWindow_ && !YThread::isMainThread() ? &requested_ : &main_;
    table->append(std::move(entry));
    return table == &main_;
}

bool YGLRenderManagerTransactions::empty() const
{
    return main_.count() == 0 && working_.count() == 0 && (!renderThreadWindow_ || requested_.count() == 0);
}

// For each owner only its newest queued list counts. If an older list holds the child but a newer
// one does not, that owner is passed over.
YGLObject* YGLRenderManagerTransactions::newestListHolding(const YObject* child, int32_t key) const
{
    std::vector<const YGLObject*> decided;
    for (const YGLTransactionTable* table : searchOrder()) {
        if (!table) continue;
        const auto& entries = table->entriesForKey(key);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)->isRemoved()) continue;
            YSmartPtr<YObject> value = (*it)->value();
            const YArray* list = YCastPtr<YArray>(value.get());
            if (!list) continue;
            const YGLObject* owner = (*it)->target();
            if (std::find(decided.begin(), decided.end(), owner) != decided.end()) continue;
            decided.push_back(owner);
            if (list->containsObject(child)) return (*it)->target();
        }
    }
    return nullptr;
}

void YGLRenderManagerTransactions::remove(YGLStateTransactionEntry* entry)
{
    for (YGLTransactionTable* table : {&working_, &main_, &requested_}) {
        const auto& entries = table->entriesForKey(entry->key());
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) continue;
        table->remove(entry);
        // While the step walks the working list it sweeps that table itself when it is done.
        if (!(stepping_ && table == &working_)) table->sweep();
        return;
    }
}

void YGLRenderManagerTransactions::closeWindow()
{
    // Appended to the main table, so these entries take part in the next commit().
    requested_.moveAllTo(main_);
    renderThreadWindow_ = false;
}

bool YGLRenderManagerTransactions::commit()
{
    if (main_.isEmpty()) return false;
    workingActive_ = true;
    main_.moveAllTo(working_);
    return true;
}

bool YGLRenderManagerTransactions::step(double time, const bool& stopped)
{
    bool anyProperty = false;
    if (!workingActive_) return anyProperty;
    stepping_ = true;
    // The list may grow while it is walked (a step can submit an immediate animation).
    for (uint64_t i = 0; i < working_.count(); ++i) {
        // Borrowed: the list keeps its reference until the sweep after the walk.
        YGLStateTransactionEntry* entry = working_.entryAt(i);
        if (entry->isRemoved()) continue;
        anyProperty = anyProperty || entry->key() != 0;
        // A true result means the entry is finished; it is marked here and leaves the list at the
        // sweep.
        if (entry->step(time)) working_.remove(entry);
        // The flag is a reference, so a stop made during an entry's step is noticed here.
        if (stopped) break;
    }
    stepping_ = false;
    working_.sweep();
    workingActive_ = !working_.isEmpty();
    return anyProperty;
}

void YGLRenderManagerTransactions::clear()
{
    workingActive_ = false;
    drop();
}

// Leaves workingActive_ alone; a later step() finds the table empty and resets it.
void YGLRenderManagerTransactions::drop()
{
    working_.clear();
    main_.clear();
    requested_.clear();
}
