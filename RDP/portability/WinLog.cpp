/*
 * Formats printf-style text into one string, trims its trailing newlines and passes it to YLog;
 * the variadic form only wraps the va_list one.
 */
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <string>

void wpl_logv(const char* tag, int32_t level, const char* format, va_list arguments)
{
    va_list again;
    // The first vsnprintf uses up arguments, so the second pass, for text of 512 characters or
    // more, needs its own copy.
    va_copy(again, arguments);
    char line[512];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    std::string text;
    if (length >= int(sizeof line)) {
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(size_t(length));
    } else if (length > 0) {
        text.assign(line, size_t(length));
    }
    va_end(again);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Passing the text through "%s" keeps percent signs in it from being read as formats.
    YLog(tag, nullptr, level, "%s", text.c_str());
}

void wpl_log(const char* tag, int32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    wpl_logv(tag, level, format, arguments);
    va_end(arguments);
}
