#pragma once
// The RDP stack's diagnostics: printf-formatted, written through the program's logger under the
// layer's tag at the given level (so the logging options show or mute them), never straight to a
// console. A line end at the end of the text is dropped; the logger ends every record itself.

#include "RizuDuvadudova/YLog.h"

#include <cstdarg>
#include <cstdint>

void wpl_log(const char* tag, int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void wpl_logv(const char* tag, int32_t level, const char* format, va_list arguments);
