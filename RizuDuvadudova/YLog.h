#pragma once
// The one logging entry point: a component tag, an optional context object (printed as its
// address), a level (1 warn, 2 info, 3 debug) and a printf-style message.
//
// CONTRACT (other modules are being written against these declarations; keep them, add the rest):

#include <cstdarg>
#include <cstdint>

inline constexpr int32_t kYLogLevelWarn = 1;
inline constexpr int32_t kYLogLevelInfo = 2;
inline constexpr int32_t kYLogLevelDebug = 3;

void YLog(const char* tag, const void* context, int32_t level, const char* format, ...);
void YLogV(const char* tag, const void* context, int32_t level, const char* format, va_list arguments);
