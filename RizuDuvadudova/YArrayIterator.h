#pragma once
// The for-each cursor over an array, and the typed for-each built on it.
//
// The cursor asks the array's count on every step, so a mutable array that grows or shrinks
// during the walk is followed. The typed forms hand out each element cast to the class asked
// for, null for an element of another class; the walk itself ends only at the end of the array:
//
//     for (YSmartPtr<YString> name : YForEach<YString>(names)) {
//         if (!name) continue; // an element that is no string
//         ...
//     }
//
// A null array is walked as an empty one. Further typed cursors are one-line instances of
// nextAs<T> (`YSmartPtr<YFoo> nextFoo() { return nextAs<YFoo>(); }`), added with their class.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

class YDictionary;

class YArrayIterator {
public:
    explicit YArrayIterator(const YArray* walked) : array(walked) {}

    // The element at the next position, retained, then the position advances; null at the end
    // (the position stays, so elements appended later are still handed out).
    YSmartPtr<YObject> next()
    {
        if (!array || index >= array->count()) return nullptr;
        return array->objectAtIndex(index++);
    }

    // The next element kept as current and handed out as a T (null for another class); current
    // is null only at the end.
    template <class T> YSmartPtr<T> nextAs()
    {
        current = next();
        return YCast<T>(current.get());
    }

    YSmartPtr<YString> nextString() { return nextAs<YString>(); }
    YSmartPtr<YDictionary> nextDictionary();

    uint64_t index = 0;
    YSmartPtr<const YArray> array;
    YSmartPtr<YObject> current;
};

// A range over an array whose loop variable is already cast to T.
template <class T> class YForEach {
public:
    explicit YForEach(const YArray* array) : cursor_(array) {}
    YForEach(const YForEach&) = delete;
    YForEach& operator=(const YForEach&) = delete;

    struct End {};
    class Iterator {
    public:
        explicit Iterator(YForEach* range) : range_(range) {}
        const YSmartPtr<T>& operator*() const { return range_->value_; }
        Iterator& operator++()
        {
            range_->step();
            return *this;
        }
        bool operator!=(End) const { return range_->cursor_.current != nullptr; }
        bool operator==(End end) const { return !(*this != end); }

    private:
        YForEach* range_;
    };

    Iterator begin()
    {
        step();
        return Iterator(this);
    }
    End end() const { return End{}; }

private:
    void step() { value_ = cursor_.template nextAs<T>(); }

    YArrayIterator cursor_;
    YSmartPtr<T> value_;
};
