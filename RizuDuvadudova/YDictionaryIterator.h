#pragma once
// A cursor over the keys or the values of a dictionary, in table order, and the typed for-each
// built on it:
//
//     for (YSmartPtr<YString> key : YForEachKey<YString>(dictionary)) { ... }
//
// visits every key; the body sees null for a key of another class (the loop does not end there).
// A null dictionary runs the body zero times. The dictionary must not change during the walk.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <optional>

class YString;

class YDictionaryIterator {
public:
    // The dictionary is retained for the cursor's lifetime; it must not be null.
    explicit YDictionaryIterator(const YDictionary* dictionary, bool keys = true);

    // The next key (or value), retained, also kept as current(); null after the last one and on
    // every later call.
    YSmartPtr<YObject> next();
    // The element handed out last, null before the first step and at the end.
    YObject* current() const { return current_; }

    // The next element as a T: null at the end and for an element of another class.
    template <class T> YSmartPtr<T> nextAs()
    {
        next();
        return YCast<T>(current_);
    }
    YSmartPtr<YString> nextString();

private:
    YSmartPtr<YDictionary> dictionary_;
    const YDictionary::Table* table_;
    YDictionary::Table::Cursor cursor_;
    YSmartPtr<YObject> current_;
    bool keys_;
};

// The range behind the typed for-each (see the top of this file).
template <class T> class YDictionaryForEach {
public:
    YDictionaryForEach(const YDictionary* dictionary, bool keys) : dictionary_(dictionary), keys_(keys) {}

    struct End {};
    class Position {
    public:
        explicit Position(YDictionaryIterator* cursor) : cursor_(cursor) {}
        bool operator!=(End) const { return cursor_ && cursor_->current(); }
        void operator++() { cursor_->next(); }
        YSmartPtr<T> operator*() const { return YCast<T>(cursor_->current()); }

    private:
        YDictionaryIterator* cursor_;
    };

    Position begin()
    {
        if (!dictionary_) return Position(nullptr);
        cursor_.emplace(dictionary_, keys_);
        cursor_->next();
        return Position(&*cursor_);
    }
    End end() const { return {}; }

private:
    const YDictionary* dictionary_;
    bool keys_;
    std::optional<YDictionaryIterator> cursor_;
};

template <class T> YDictionaryForEach<T> YForEachKey(const YDictionary* dictionary)
{
    return YDictionaryForEach<T>(dictionary, true);
}

template <class T> YDictionaryForEach<T> YForEachValue(const YDictionary* dictionary)
{
    return YDictionaryForEach<T>(dictionary, false);
}
