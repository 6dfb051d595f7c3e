#include "RizuDuvadudova/YDictionaryIterator.h"

#include "RizuDuvadudova/YString.h"

YDictionaryIterator::YDictionaryIterator(const YDictionary* dictionary, bool keys)
    : dictionary_(const_cast<YDictionary*>(dictionary)), table_(dictionary ? &dictionary->table() : nullptr),
      keys_(keys)
{
}

YSmartPtr<YObject> YDictionaryIterator::next()
{
    const YDictionary::Table::Cell* cell = table_ ? table_->next(cursor_) : nullptr;
    if (!cell)
        current_ = nullptr;
    else
        current_ = keys_ ? cell->key : cell->value;
    return current_;
}

YSmartPtr<YString> YDictionaryIterator::nextString() { return nextAs<YString>(); }
