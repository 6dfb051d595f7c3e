#pragma once
// The library's own UTF-8 decoders. They accept only well-formed UTF-8 (shortest form, no encoded
// surrogates, nothing above U+10FFFF), never read past the byte count and stop at the first
// invalid sequence with a console diagnostic.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <cstdint>

// Why a sequence was refused; 0 means the input is well-formed.
enum YUTF8Failure : int32_t {
    kYUTF8Valid = 0,
    kYUTF8FailTwoByte = 1,   // missing or wrong continuation, or an overlong two-byte form
    kYUTF8FailLonger = 2,    // the same for three- and four-byte forms
    kYUTF8FailLeadByte = 3,  // a byte that cannot start a sequence
    kYUTF8FailSurrogate = 4, // an encoded surrogate (U+D800 to U+DFFF)
    kYUTF8FailTooLarge = 5,  // a value above U+10FFFF
};

// Decodes all bytes into UTF-16 units; the output must hold one unit per input byte. True and the
// number of units written (when asked) on success; false on the first invalid sequence, and then
// nothing of the output may be used.
bool YUTF8ToUTF16(const void* bytes, size_t count, YUniChar* output, size_t* outCount = nullptr);
// The same into code points, one value per sequence.
bool YUTF8ToUTF32(const void* bytes, size_t count, uint32_t* output, size_t* outCount = nullptr);
// The number of code points, or -1 for invalid input (with an ungated console line).
int64_t YUTF8Length(const void* bytes, size_t count);

// The decoders without diagnostics, for callers that report failure themselves (the string
// makers answer null). They return the failure kind.
YUTF8Failure YUTF8DecodeUTF16(const void* bytes, size_t count, YUniChar* output, size_t* outCount);
YUTF8Failure YUTF8DecodeUTF32(const void* bytes, size_t count, uint32_t* output, size_t* outCount);
