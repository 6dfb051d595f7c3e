#pragma once
// Console diagnostics written straight to standard output, outside the logger: time-stamped
// lines, object descriptions and hex dumps, the library verbosity that many of them are gated
// by, and the line-buffered console text output they all go through.

#include <cstddef>
#include <cstdint>

class MTextOutput;
class YObject;
class YString;

// The library verbosity: 2. Many diagnostics print only above 2.
int32_t YLibraryVerbosity();

// "%02d:%02d:%02d.%03d " local time, the formatted text and a newline.
void YConsolePrint(const char* format, ...);
void YConsolePrintLine(const char* utf8Text);
void YConsolePrintObject(const YObject* object);
void YConsoleHexDump(const void* bytes, size_t length, int32_t minimumVerbosity = 2);

// The console text output: bytes for descriptor 1. Output is line-buffered: whole lines are
// written at once (a line is never split between writes, so concurrent lines never mix), and
// a trailing partial line waits for its newline, a full buffer, YConsoleFlush or process exit.
void YConsoleWrite(const char* bytes, size_t length);
void YConsoleFlush();
// The same as a text output (borrowed; it lives as long as the process), for writers that
// format straight into the console.
MTextOutput* YConsoleTextOutput();

// Tests only: lets a test see the diagnostics gated above the default verbosity. Nothing in
// the program changes the verbosity.
void YSetLibraryVerbosityForTesting(int32_t verbosity);

// The hex dump rows (16 bytes each) of the bytes, as the console and log dumps write them.
// Calls `row` once per row with the row's zero-terminated text.
void YHexDumpRows(const void* bytes, size_t length, void (*row)(const char* text, void* info), void* info);
