#include "ZoduDideruz/AppServices/CrashReport/YmCrashText.h"

void YmCrashText::attach(char* storage, size_t capacity)
{
    storage_ = capacity ? storage : nullptr;
    capacity_ = storage ? capacity : 0;
    clear();
}

void YmCrashText::clear()
{
    length_ = 0;
    truncated_ = false;
    if (storage_)
        storage_[0] = 0;
}

void YmCrashText::append(const char* text)
{
    if (!text)
        return;
    size_t length = 0;
    while (text[length])
        ++length;
    append(text, length);
}

void YmCrashText::append(const char* bytes, size_t length)
{
    size_t room = capacity() - length_;
    if (length > room) {
        length = room;
        truncated_ = true;
    }
    for (size_t i = 0; i < length; ++i)
        storage_[length_ + i] = bytes[i];
    length_ += length;
    if (storage_)
        storage_[length_] = 0;
}

void YmCrashText::appendChar(char c)
{
    append(&c, 1);
}

void YmCrashText::appendDecimal(int64_t value, size_t width)
{
    char digits[24];
    size_t count = 0;
    // In unsigned arithmetic, so the most negative value has a magnitude too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    size_t written = count;
    if (value < 0) {
        appendChar('-');
        ++written;
    }
    while (count)
        appendChar(digits[--count]);
    for (; written < width; ++written)
        appendChar(' ');
}

void YmCrashText::appendHex(uint64_t value, size_t digits)
{
    char text[16];
    size_t count = 0;
    do {
        text[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value);
    for (size_t i = count; i < digits; ++i)
        appendChar('0');
    while (count)
        appendChar(text[--count]);
}
