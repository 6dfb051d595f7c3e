#pragma once
// The storage templates under every container.
//
// YTRawArray: a contiguous block of plain values (pointers, ranges, bytes, code units, small
// records) with a count, a capacity and a growth policy chosen by its owner through `flags`:
//   kGrowable  the capacity follows powers of two from 8, shrinking only when the needed power of
//              two falls below half the capacity (so a container that oscillates around a power
//              of two does not reallocate on every change);
//   kKeep      with kGrowable: the capacity never shrinks.
// Without kGrowable the block is sized exactly to the count and freed at count 0.
//
// The array never constructs, copies or destroys its elements: an owner that stores object
// pointers retains and releases them itself. Indexes are not checked. The record frees its block
// when it is destroyed (after the owner has released whatever the elements referred to); it can
// be moved but not copied. A value-initialised record is an empty exact-size array.
//
// YTArray: an exactly sized array of real C++ values (typically YSmartPtr), for short temporary
// lists; every change reallocates, copying an element retains it and destroying the array
// releases every element.

#include "RizuDuvadudova/YMemory.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

template <class T> struct YTRawArray {
    static_assert(std::is_trivially_copyable_v<T>, "YTRawArray holds plain values only");

    static constexpr uint8_t kGrowable = 1;
    static constexpr uint8_t kKeep = 2;

    T* data = nullptr;
    uint64_t capacity = 0;
    uint64_t count = 0;
    uint8_t flags = 0;

    YTRawArray() = default;
    explicit YTRawArray(uint8_t initialFlags) : flags(initialFlags) {}
    YTRawArray(const YTRawArray&) = delete;
    YTRawArray& operator=(const YTRawArray&) = delete;
    YTRawArray(YTRawArray&& other) noexcept { swap(other); }
    YTRawArray& operator=(YTRawArray&& other) noexcept
    {
        if (this != &other) {
            reset();
            swap(other);
        }
        return *this;
    }
    ~YTRawArray() { YFreeIfNotNull(data); }

    // Sets the element count, reallocating by the policy above; new elements are not
    // initialised. False (nothing changed) when the block cannot be allocated.
    bool resize(uint64_t n)
    {
        if (flags & kGrowable) {
            if (n > kMaxCount) return false;
            uint64_t wanted = 8;
            while (wanted < n) wanted <<= 1;
            if (capacity < n) {
                if (!reallocate(wanted)) return false;
            } else if (!(flags & kKeep) && wanted < (capacity >> 1)) {
                reallocate(wanted); // a failed shrink keeps the larger block
            }
        } else if (n == 0) {
            YFreeIfNotNull(data);
            data = nullptr;
            capacity = 0;
        } else if (n > capacity) {
            if (!reallocate(n)) return false;
        } else if (n < capacity) {
            reallocate(n);
        }
        count = n;
        return true;
    }

    bool append(T value)
    {
        if (!resize(count + 1)) return false;
        data[count - 1] = value;
        return true;
    }

    // index may equal count (then this is an append).
    bool insertAtIndex(T value, uint64_t index)
    {
        if (!resize(count + 1)) return false;
        T* at = data + index;
        std::memmove(static_cast<void*>(at + 1), at, (count - 1 - index) * sizeof(T));
        *at = value;
        return true;
    }

    void removeAtIndex(uint64_t index)
    {
        T* at = data + index;
        std::memmove(static_cast<void*>(at), at + 1, (count - 1 - index) * sizeof(T));
        resize(count - 1);
    }

    // Replaces [index, index + removed) by `inserted` values from source; a null source with a
    // non-zero inserted length only opens the gap (the new slots are not initialised).
    bool replaceRange(uint64_t index, uint64_t removed, const T* source, uint64_t inserted)
    {
        uint64_t tail = count - index - removed;
        if (inserted <= removed) {
            if (source && inserted)
                std::memmove(static_cast<void*>(data + index), source, inserted * sizeof(T));
            if (inserted != removed && tail)
                std::memmove(static_cast<void*>(data + index + inserted), data + index + removed,
                             tail * sizeof(T));
            resize(count - removed + inserted);
            return true;
        }
        if (!resize(count - removed + inserted)) return false;
        if (tail)
            std::memmove(static_cast<void*>(data + index + inserted), data + index + removed,
                         tail * sizeof(T));
        if (source) std::memmove(static_cast<void*>(data + index), source, inserted * sizeof(T));
        return true;
    }

    // Frees the block whatever the flags say; count and capacity become 0, the flags stay.
    void reset()
    {
        YFreeIfNotNull(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    void swap(YTRawArray& other) noexcept
    {
        std::swap(data, other.data);
        std::swap(capacity, other.capacity);
        std::swap(count, other.count);
        std::swap(flags, other.flags);
    }

    T& operator[](uint64_t index) { return data[index]; }
    const T& operator[](uint64_t index) const { return data[index]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }
    bool isEmpty() const { return count == 0; }

private:
    // Past this the byte size (and the doubling of the capacity) would overflow.
    static constexpr uint64_t kMaxCount = (std::numeric_limits<uint64_t>::max() / 2) / sizeof(T);

    bool reallocate(uint64_t elements)
    {
        if (elements > kMaxCount) return false;
        size_t bytes = static_cast<size_t>(elements * sizeof(T));
        void* block = data ? YRealloc(data, bytes) : YMalloc(bytes);
        if (!block) return false;
        data = static_cast<T*>(block);
        capacity = elements;
        return true;
    }
};

template <class T> struct YTArray {
    T* data = nullptr;
    uint64_t count = 0;

    YTArray() = default;
    YTArray(const YTArray&) = delete;
    YTArray& operator=(const YTArray&) = delete;
    YTArray(YTArray&& other) noexcept
        : data(std::exchange(other.data, nullptr)), count(std::exchange(other.count, 0))
    {
    }
    YTArray& operator=(YTArray&& other) noexcept
    {
        if (this != &other) {
            setCount(0);
            data = std::exchange(other.data, nullptr);
            count = std::exchange(other.count, 0);
        }
        return *this;
    }
    ~YTArray() { delete[] data; }

    // Reallocates to exactly n elements, keeping the first min(count, n); 0 frees the array.
    void setCount(uint64_t n)
    {
        T* fresh = n ? new T[n] : nullptr;
        uint64_t kept = n < count ? n : count;
        for (uint64_t i = 0; i < kept; ++i) fresh[i] = std::move(data[i]);
        delete[] std::exchange(data, fresh);
        count = n;
    }

    void append(T element)
    {
        setCount(count + 1);
        data[count - 1] = std::move(element);
    }

    void removeAtIndex(uint64_t index)
    {
        for (uint64_t i = index; i + 1 < count; ++i) data[i] = std::move(data[i + 1]);
        setCount(count - 1);
    }

    // Removes the first element equal to value (pointer identity for pointers); none: no effect.
    void removeValue(const T& value)
    {
        for (uint64_t i = 0; i < count; ++i) {
            if (data[i] == value) {
                removeAtIndex(i);
                return;
            }
        }
    }

    T& operator[](uint64_t index) { return data[index]; }
    const T& operator[](uint64_t index) const { return data[index]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }
};
