#include "ZoduDideruz/GLToolkit/YGLTransactionTable.h"

#include <algorithm>

YGLTransactionTable::YGLTransactionTable()
{
    for (auto& entries : perKey_)
        entries.reserve(8);
}

void YGLTransactionTable::append(YSmartPtr<YGLStateTransactionEntry> entry)
{
    entry->setRemoved(false);
    perKey_[entry->key()].push_back(entry.get());
    list_.push_back(std::move(entry));
}

void YGLTransactionTable::remove(YGLStateTransactionEntry* entry)
{
    if (entry->isRemoved()) return;
    entry->setRemoved(true);
    marked_.set(size_t(entry->key()));
    anyMarked_ = true;
}

void YGLTransactionTable::sweep()
{
    if (!anyMarked_) return;
    for (int32_t key = 0; key < kKeyCount; ++key)
        if (marked_.test(size_t(key))) std::erase_if(perKey_[key], [](YGLStateTransactionEntry* e) { return e->isRemoved(); });
    // The list goes last: it holds the references the key arrays borrow.
    std::erase_if(list_, [](const YSmartPtr<YGLStateTransactionEntry>& e) { return e->isRemoved(); });
    marked_.reset();
    anyMarked_ = false;
}

void YGLTransactionTable::moveAllTo(YGLTransactionTable& other)
{
    sweep();
    for (int32_t key = 0; key < kKeyCount; ++key) {
        auto& from = perKey_[key];
        if (from.empty()) continue;
        auto& to = other.perKey_[key];
        to.insert(to.end(), from.begin(), from.end());
        from.clear();
    }
    other.list_.insert(other.list_.end(), std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end()));
    list_.clear();
}

void YGLTransactionTable::clear()
{
    for (auto& entries : perKey_)
        entries.clear();
    list_.clear();
    marked_.reset();
    anyMarked_ = false;
}
