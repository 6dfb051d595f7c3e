#pragma once
// The library's printf-style formatter, behind every formatted string, log line and console
// print. It differs from C where noted:
//   - "%Y", "%O", "%n" and "%@" print an object's description ("(null)" for null);
//   - "b" is base 2, "S" a zero-terminated UTF-16 string, "C" one UTF-16 unit, "ls" as "S";
//   - only "ll" reads 64-bit integers ("l" reads a long and keeps its low 32 bits);
//   - integer fields are always right-aligned ("-" only suppresses zero padding); a precision
//     is the least number of digits, as in C; "+" and " " sign unsigned conversions too; "#" is
//     no flag but an unknown conversion ("%#x" writes "x"); "%p" has no "0x" prefix;
//   - "%f" rounds halves away from zero ("%.0f" of 2.5 is "3"), its width is capped at 256 and a
//     zero-padded signed field is one unit wider than the width;
//   - an unknown conversion drops its whole directive (and does not count), so "%zu" writes
//     "u": write "%llu".
// The result is the number of conversions performed ("%%" counts).

#include "RizuDuvadudova/YString.h"

#include <cstdarg>
#include <cstdint>

class MTextOutput;

inline constexpr uint32_t kYFormatZeroPad = 1;
inline constexpr uint32_t kYFormatLeftJustify = 2;
inline constexpr uint32_t kYFormatPlusSign = 4;
inline constexpr uint32_t kYFormatSpaceForPlus = 8;
inline constexpr uint32_t kYFormatLowerCaseHex = 16;

// Where formatted text goes: a mutable string or a text output.
class YFormatTarget {
public:
    explicit YFormatTarget(YMutableString* string) : string_(string) {}
    explicit YFormatTarget(MTextOutput* output) : output_(output) {}

    void writeRange(const YString* text, uint64_t location, uint64_t length);
    void writeUnits(const YUniChar* units, uint64_t count);
    void writeUnit(YUniChar unit);
    void writeRepeated(YUniChar unit, uint64_t count);
    void writeUTF8(const char* text);
    void writeString(const YString* text);

private:
    YMutableString* string_ = nullptr;
    MTextOutput* output_ = nullptr;
};

int32_t YFormatV(YMutableString* target, const YString* format, va_list arguments);
int32_t YFormatV(MTextOutput* target, const YString* format, va_list arguments);
// The same with a zero-terminated UTF-8 format.
int32_t YFormatV(YMutableString* target, const char* format, va_list arguments);
int32_t YFormatV(MTextOutput* target, const char* format, va_list arguments);

// The conversion writers (width, precision and flags as in the format).
// A negative precision means none.
void YFormatWriteUnsigned(YFormatTarget& target, uint64_t magnitude, unsigned base, bool negative,
                          int32_t width, int32_t precision, uint32_t flags);
void YFormatWriteInt(YFormatTarget& target, int32_t value, int32_t width, int32_t precision, uint32_t flags);
void YFormatWriteLong(YFormatTarget& target, int64_t value, int32_t width, int32_t precision, uint32_t flags);
// A negative precision means the default, 6.
void YFormatWriteDouble(YFormatTarget& target, double value, int32_t width, int32_t precision,
                        uint32_t flags);
// A negative length means up to the zero unit; null writes nothing.
void YFormatWriteUTF16(YFormatTarget& target, const YUniChar* units, int64_t length, int32_t width,
                       uint32_t flags);
// Null or invalid UTF-8 writes nothing.
void YFormatWriteCString(YFormatTarget& target, const char* text, int32_t width, uint32_t flags);
void YFormatWriteObject(YFormatTarget& target, const YObject* object);
