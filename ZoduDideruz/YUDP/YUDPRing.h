#pragma once
// An ordered list of packet buffers kept in a ring that only grows: taking from the front and
// adding at (or a few places before) the back move no memory and allocate nothing once the
// ring is large enough for the traffic. Not locked: its owner's mutex guards it.

#include <cstddef>
#include <vector>

template <typename T> class YUDPRing {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](size_t index) { return slots_[(head_ + index) & mask_]; }
    const T& operator[](size_t index) const { return slots_[(head_ + index) & mask_]; }
    T& front() { return (*this)[0]; }

    void popFront()
    {
        head_ = (head_ + 1) & mask_;
        --count_;
    }
    // Inserts before the element at `index` (index == size() appends); the later ones move
    // one place on, so inserting near the back is cheap.
    void insert(size_t index, T value)
    {
        if (count_ == slots_.size()) grow();
        for (size_t at = count_; at > index; --at)
            (*this)[at] = (*this)[at - 1];
        (*this)[index] = value;
        ++count_;
    }

private:
    void grow()
    {
        std::vector<T> larger(slots_.empty() ? 64 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i)
            larger[i] = (*this)[i];
        slots_.swap(larger);
        head_ = 0;
        mask_ = slots_.size() - 1;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
    size_t mask_ = 0;
};
