#pragma once
// Debug-level log records of the protocol layers, printf-formatted, under the layer's tag.

void rdp_log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
