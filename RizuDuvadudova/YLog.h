#pragma once
// The one logging entry point: a component tag, an optional context object (printed as its
// address), a level (1 warn, 2 info, 3 debug) and a printf-style message.
//
// Every module logs through these; diagnostics that bypass the logger are YConsole.h's.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class YObject;

inline constexpr int32_t kYLogLevelWarn = 1;
inline constexpr int32_t kYLogLevelInfo = 2;
inline constexpr int32_t kYLogLevelDebug = 3;

// Every record goes to the current log sink (RizuDuvadudova/YLogSink.h).
void YLog(const char* tag, const void* context, int32_t level, const char* format, ...);
void YLogV(const char* tag, const void* context, int32_t level, const char* format, va_list arguments);

// A user action, at info level: the message is "action: " followed by the formatted text.
void YLogAction(const char* tag, const void* context, const char* format, ...);
// The object's description; "(null description)" when it has none, "NULL" for no object.
void YLogObject(const char* tag, const void* context, int32_t level, const YObject* object);
// The bytes as hex dump rows of 16, one record per row; nothing for no bytes.
void YLogHexDump(const char* tag, const void* context, int32_t level, const void* bytes, size_t length);
