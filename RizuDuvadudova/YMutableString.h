#pragma once
// The editing operations of strings. Only strings made mutable may be edited; editing frees the
// conversions the string handed out before.

#include "RizuDuvadudova/YString.h"

class YMutableString : public YString {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YMutableString> string();
    static YSmartPtr<YMutableString> stringWithString(const YString* text);
    // Null for a null pointer or bytes invalid in the encoding.
    static YSmartPtr<YMutableString> stringWithCString(const char* text, YStringEncoding encoding);
    static YSmartPtr<YMutableString> stringWithBytes(const void* bytes, uint64_t length,
                                                     YStringEncoding encoding);
    static YSmartPtr<YMutableString> stringWithData(const YData* data, YStringEncoding encoding);
    static YSmartPtr<YMutableString> stringWithFormat(const char* format, ...);
    static YSmartPtr<YMutableString> stringWithFormatV(const char* format, va_list arguments);
    static YSmartPtr<YMutableString> stringWithFormat(const YString* format, ...);
    static YSmartPtr<YMutableString> stringWithFormatV(const YString* format, va_list arguments);

    // A null argument appends nothing.
    virtual void appendString(const YString* text) = 0;
    // Bytes invalid in the encoding append nothing.
    virtual void appendCString(const char* text, YStringEncoding encoding) = 0;
    virtual void appendCharacter(YUniChar unit) = 0;
    virtual void appendCharacters(const YUniChar* units, uint64_t count) = 0;
    void appendFormat(const char* format, ...);
    virtual void appendFormatV(const char* format, va_list arguments) = 0;
    void appendFormat(const YString* format, ...);
    virtual void appendFormatV(const YString* format, va_list arguments) = 0;
    // Units [location, location + count) of the other string, which must lie inside it.
    virtual void appendStringRange(const YString* text, uint64_t location, uint64_t count) = 0;
    // The other string must not be null.
    void appendNonNullString(const YString* text) { appendString(text); }
    virtual void appendRepeatedCharacter(YUniChar unit, uint64_t count) = 0;

    // Numbers and descriptions; each returns this string so that appends chain.
    YMutableString& appendInt(int32_t value);
    YMutableString& appendInt64(int64_t value);
    YMutableString& appendUInt64(uint64_t value);
    // The object's description, "(null)" for none.
    YMutableString& appendDescription(const YObject* object);

    virtual void uppercase() = 0;
    virtual void lowercase() = 0;
    virtual void trimWhitespace() = 0;
    virtual void replaceCharactersInRange(YRange range, const YString* replacement) = 0;
    // Literal, case-sensitive; the options are not used. The number of replacements.
    virtual uint64_t replaceOccurrencesOfStringInRange(const YString* target, const YString* replacement,
                                                       YStringCompareOptions options, YRange range) = 0;
    uint64_t replaceOccurrencesOfString(const YString* target, const YString* replacement);
    virtual void setString(const YString* text) = 0;
    virtual void deleteCharactersInRange(YRange range) = 0;
    virtual void removeAllCharacters() = 0;
    virtual void insertString(const YString* text, uint64_t index) = 0;

    // "/" then the component ("/" only when the string is empty or does not end with one).
    void appendPathComponent(const YString* component);
    // Everything from the last "/" on; "/" and "\" alone are left alone.
    void deleteLastPathComponent();
};
