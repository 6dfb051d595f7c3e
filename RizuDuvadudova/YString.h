#pragma once
// Reference-counted Unicode text (UTF-16 units). Every string object is one concrete class
// whose mutable flag says whether it may be edited.
//
// CONTRACT (other modules are being written against these declarations; keep them, add the rest):

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"

#include <cstdarg>
#include <cstdint>

class YArray;
class YMutableArray;
class YData;

using YStringEncoding = uint32_t;
inline constexpr YStringEncoding kYStringEncodingASCII = 1;
inline constexpr YStringEncoding kYStringEncodingUTF8 = 4;
inline constexpr YStringEncoding kYStringEncodingUnicode = 10;
inline constexpr YStringEncoding kYStringEncodingWindowsCP1251 = 11;
inline constexpr YStringEncoding kYStringEncodingUTF16BE = 0x90000100;
inline constexpr YStringEncoding kYStringEncodingUTF16LE = 0x94000100;
inline constexpr YStringEncoding kYStringEncodingUTF32BE = 0x98000100;
inline constexpr YStringEncoding kYStringEncodingUTF32LE = 0x9C000100;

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

    virtual uint64_t length() const = 0;
    virtual YUniChar characterAtIndex(uint64_t index) const = 0;
    // The text in the encoding, zero-terminated; owned by the string (valid while it lives and
    // is not edited). Null when the text cannot be converted.
    virtual const char* cStringUsingEncoding(YStringEncoding encoding) const = 0;
    const char* UTF8String() const { return cStringUsingEncoding(kYStringEncodingUTF8); }
    // Units of the whole string (owned by the string, as above).
    virtual const YUniChar* UTF16String() const = 0;

    virtual bool isEqualToString(const YString* other) const = 0;
    virtual bool hasPrefix(const YString* prefix) const = 0;
    virtual YSmartPtr<YString> substringWithRange(YRange range) const = 0;
    virtual YSmartPtr<YArray> componentsSeparatedByString(const YString* separator) const = 0;
};

class YMutableString : public YString {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YMutableString> string();
    static YSmartPtr<YMutableString> stringWithString(const YString* text);

    virtual void appendString(const YString* text) = 0;
    virtual void appendCString(const char* text, YStringEncoding encoding) = 0;
    virtual void appendCharacter(YUniChar unit) = 0;
    virtual void appendCharacters(const YUniChar* units, uint64_t count) = 0;
    void appendFormat(const char* format, ...);
    virtual void appendFormatV(const char* format, va_list arguments) = 0;
};
