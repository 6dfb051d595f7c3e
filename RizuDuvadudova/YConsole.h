#pragma once
// Console diagnostics written straight to standard output, outside the logger.
//
// CONTRACT (other modules are being written against these declarations; keep them, add the rest):

#include <cstddef>
#include <cstdint>

class YObject;
class YString;

// The library verbosity: 2. Many diagnostics print only above 2.
int32_t YLibraryVerbosity();

// "%02d:%02d:%02d.%03d " local time, the formatted text and a newline.
void YConsolePrint(const char* format, ...);
void YConsolePrintLine(const char* utf8Text);
void YConsolePrintObject(const YObject* object);
void YConsoleHexDump(const void* bytes, size_t length, int32_t minimumVerbosity = 2);
