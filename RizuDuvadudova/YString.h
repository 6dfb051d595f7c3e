#pragma once
// Reference-counted Unicode text (UTF-16 units). Every string object is one concrete class
// whose mutable flag says whether it may be edited.
//
// The text type of every module's interfaces: names, messages, paths and protocol strings.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"

#include <cstdarg>
#include <cstdint>

class YArray;
class YMutableArray;
class YData;
class YMutableString;

using YStringEncoding = uint32_t;
inline constexpr YStringEncoding kYStringEncodingASCII = 1;
inline constexpr YStringEncoding kYStringEncodingUTF8 = 4;
inline constexpr YStringEncoding kYStringEncodingUnicode = 10;
inline constexpr YStringEncoding kYStringEncodingWindowsCP1251 = 11;
inline constexpr YStringEncoding kYStringEncodingUTF16BE = 0x90000100;
inline constexpr YStringEncoding kYStringEncodingUTF16LE = 0x94000100;
inline constexpr YStringEncoding kYStringEncodingUTF32BE = 0x98000100;
inline constexpr YStringEncoding kYStringEncodingUTF32LE = 0x9C000100;
// Every identifier not listed above means Mac Roman.
inline constexpr YStringEncoding kYStringEncodingMacRoman = 30;

// Search and comparison options (they may be combined).
using YStringCompareOptions = uint32_t;
inline constexpr YStringCompareOptions kYStringCaseInsensitive = 1;
inline constexpr YStringCompareOptions kYStringBackwards = 4;
inline constexpr YStringCompareOptions kYStringAnchored = 8;
inline constexpr YStringCompareOptions kYStringNumeric = 64;

class YString : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YString> string();
    static YSmartPtr<YString> stringWithUTF8String(const char* text); // null for null or invalid UTF-8
    static YSmartPtr<YString> stringWithCString(const char* text, YStringEncoding encoding);
    static YSmartPtr<YString> stringWithCharacters(const YUniChar* units, uint64_t count);
    static YSmartPtr<YString> stringWithBytes(const void* bytes, uint64_t length, YStringEncoding encoding);
    static YSmartPtr<YString> stringWithFormat(const char* format, ...);
    static YSmartPtr<YString> stringWithFormatV(const char* format, va_list arguments);
    static YSmartPtr<YString> stringWithFormat(const YString* format, ...);
    static YSmartPtr<YString> stringWithFormatV(const YString* format, va_list arguments);
    // The data's bytes decoded; null for null data or bytes invalid in the encoding.
    static YSmartPtr<YString> stringWithData(const YData* data, YStringEncoding encoding);
    // The whole file decoded; null when it cannot be read or decoded.
    static YSmartPtr<YString> stringWithContentsOfFile(const YString* path, YStringEncoding encoding);
    // Zero-terminated units in host order.
    static YSmartPtr<YString> stringWithUTF16String(const YUniChar* units);
    // Platform string bridges: there are no platform strings here, so these answer null.
    static YSmartPtr<YString> stringWithCFString(const void* cfString);
    static YSmartPtr<YString> stringWithNSString(const void* nsString);
    static const void* nsString(const YString* text);
    virtual const void* cfString() const;

    virtual uint64_t length() const = 0;
    virtual YUniChar characterAtIndex(uint64_t index) const = 0;
    // The text in the encoding, zero-terminated; owned by the string (valid while it lives and
    // is not edited). Null when the text cannot be converted.
    virtual const char* cStringUsingEncoding(YStringEncoding encoding) const = 0;
    const char* UTF8String() const { return cStringUsingEncoding(kYStringEncodingUTF8); }
    // Units of the whole string (owned by the string, as above).
    virtual const YUniChar* UTF16String() const = 0;
    // The encoded bytes without terminator or byte-order mark (empty data for an empty string);
    // null when a character cannot be represented.
    YSmartPtr<YData> dataUsingEncoding(YStringEncoding encoding) const;
    // UTF-8 without normalisation (owned by the string, as above).
    virtual const char* fileSystemRepresentation() const = 0;

    virtual bool isEqualToString(const YString* other) const = 0;
    virtual bool hasPrefix(const YString* prefix) const = 0;
    virtual bool hasSuffix(const YString* suffix) const = 0;
    virtual YSmartPtr<YString> substringWithRange(YRange range) const = 0;
    YSmartPtr<YString> substringFromIndex(uint64_t index) const;
    YSmartPtr<YString> substringToIndex(uint64_t count) const;
    virtual YSmartPtr<YArray> componentsSeparatedByString(const YString* separator) const = 0;

    YSmartPtr<YString> stringByAppendingString(const YString* other) const;
    YSmartPtr<YString> stringByAppendingFormat(const char* format, ...) const;
    YSmartPtr<YString> stringByAppendingFormatV(const char* format, va_list arguments) const;

    // Numbers: the get-forms answer 0, -1 for text that is no number or a radix outside 2 to 36,
    // -4 for a value that does not fit (the out value is then untouched).
    int32_t intValue() const;
    int64_t longValue() const;
    int64_t longLongValue() const;
    double doubleValue() const;
    YResult getIntValue(int32_t* value, int radix = 10) const;
    YResult getLongValue(int64_t* value, int radix = 10) const;
    YResult getLongLongValue(int64_t* value, int radix = 10) const;
    // Reads in the C locale; 0.0 for text that is no number, an infinity of the number's sign
    // beyond the double range ("1e400", "-1e309"). Always 0.
    YResult getDoubleValue(double* value) const;

    // Searches answer {YNotFound, 0} when nothing is found.
    YRange rangeOfString(const YString* target) const;
    YRange rangeOfStringWithOptions(const YString* target, YStringCompareOptions options) const;
    virtual YRange rangeOfStringWithOptionsInRange(const YString* target, YStringCompareOptions options,
                                                   YRange range) const = 0;
    // -1, 0 or 1.
    int32_t compare(const YString* other) const;
    int32_t compareWithOptions(const YString* other, YStringCompareOptions options) const;
    virtual int32_t compareWithOptionsInRange(const YString* other, YStringCompareOptions options,
                                              YRange range) const = 0;
    int32_t compareCString(const char* text, YStringEncoding encoding) const;

    // Case mapping in the current locale; trimming removes Unicode white space and line breaks.
    // These and the normal forms give mutable strings.
    virtual YSmartPtr<YMutableString> lowercaseString() const = 0;
    virtual YSmartPtr<YMutableString> uppercaseString() const = 0;
    virtual YSmartPtr<YMutableString> stringByTrimmingWhitespace() const = 0;
    virtual YSmartPtr<YString> decomposedStringWithCanonicalMapping() const;
    virtual YSmartPtr<YString> precomposedStringWithCanonicalMapping() const;
    virtual YSmartPtr<YString> decomposedStringWithCompatibilityMapping() const;
    virtual YSmartPtr<YString> precomposedStringWithCompatibilityMapping() const;

    // Percent escapes over UTF-8: only letters, digits, "-", ".", "_" and "~" stay as they are.
    YSmartPtr<YString> stringByAddingPercentEscapes() const;
    // Null for a malformed escape or escaped bytes that are not UTF-8.
    YSmartPtr<YString> stringByReplacingPercentEscapes() const;

    // Literal, case-sensitive replacement; the options are not used.
    YSmartPtr<YString> stringByReplacingOccurrencesOfString(const YString* target,
                                                            const YString* replacement) const;
    YSmartPtr<YString> stringByReplacingOccurrencesOfStringInRange(const YString* target,
                                                                   const YString* replacement,
                                                                   YStringCompareOptions options,
                                                                   YRange range) const;
    YSmartPtr<YString> stringByReplacingCharactersInRange(YRange range, const YString* replacement) const;

    // Paths are "/"-separated; a leading "/" is the root.
    YSmartPtr<YMutableString> stringByStandardizingSlashes() const;
    YSmartPtr<YString> stringByAppendingPathComponent(const YString* component) const;
    YSmartPtr<YArray> pathComponents() const;
    YSmartPtr<YString> stringByDeletingLastPathComponent() const;
    YSmartPtr<YString> stringByDeletingPathExtension() const;
    YSmartPtr<YString> lastPathComponent() const;
    YSmartPtr<YString> pathExtension() const;
    YSmartPtr<YString> stringWithSlashSeparators() const;
    YSmartPtr<YString> stringWithPathSeparator(const YString* separator) const;

    // `YObject::mutableCopy` typed as a mutable string.
    YSmartPtr<YMutableString> mutableStringCopy() const;
};

#include "RizuDuvadudova/YMutableString.h"
