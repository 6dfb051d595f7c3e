#pragma once
// A report buffer that a dying process can write into: fixed storage given once, formatting of
// its own (no stdio, no allocation), and every append cut at the end of the storage, never past it.

#include <cstddef>
#include <cstdint>

class YmCrashText {
public:
    YmCrashText() = default;
    YmCrashText(char* storage, size_t capacity) { attach(storage, capacity); }

    // The storage keeps one byte for the closing zero.
    void attach(char* storage, size_t capacity);
    void clear();

    void append(const char* text);
    void append(const char* bytes, size_t length);
    void appendChar(char c);
    // Decimal, left-justified in at least `width` characters ("%-3d").
    void appendDecimal(int64_t value, size_t width = 0);
    // Lower-case hex with at least `digits` digits, without a prefix ("%8.8qx").
    void appendHex(uint64_t value, size_t digits = 1);

    const char* data() const { return storage_ ? storage_ : ""; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_ ? capacity_ - 1 : 0; }
    bool truncated() const { return truncated_; }

private:
    char* storage_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
    bool truncated_ = false;
};
