/*
 * Supplies the factories and convenience edits of mutable strings on top of the abstract editing
 * interface. The factories create a YMutableStringCFString, fill it and return it as the base
 * type. The variadic functions only open and close the argument list and leave the work to their V
 * counterparts, and the number and description appends go through appendFormat, so they reach the
 * concrete class by the virtual appendFormatV.
 */
#include "RizuDuvadudova/YMutableString.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFormat.h"
#include "RizuDuvadudova/YMutableStringCFString.h"

#include <cstring>

const YClassName YMutableString::kClassName = "YMutableString";

YSmartPtr<YMutableString> YMutableString::string()
{
    return YMake<YMutableStringCFString>(true);
}

YSmartPtr<YMutableString> YMutableString::stringWithString(const YString* text)
{
    auto s = YMake<YMutableStringCFString>(true);
    // A null text appends nothing, so the result is then an empty string rather than null.
    s->appendString(text);
    return s;
}

YSmartPtr<YMutableString> YMutableString::stringWithCString(const char* text, YStringEncoding encoding)
{
    if (!text) return nullptr;
    // The length stops at the first zero byte, so text in an encoding that contains zero bytes,
    // such as UTF-16, has to come through stringWithBytes.
    return stringWithBytes(text, std::strlen(text), encoding);
}

YSmartPtr<YMutableString> YMutableString::stringWithBytes(const void* bytes, uint64_t length,
                                                          YStringEncoding encoding)
{
    auto s = YMake<YMutableStringCFString>(true);
    if (s->setBytes(bytes, length, encoding) < 0) return nullptr;
    return s;
}

YSmartPtr<YMutableString> YMutableString::stringWithData(const YData* data, YStringEncoding encoding)
{
    if (!data) return nullptr;
    return stringWithBytes(data->bytes(), data->length(), encoding);
}

YSmartPtr<YMutableString> YMutableString::stringWithFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YSmartPtr<YMutableString> s = stringWithFormatV(format, arguments);
    va_end(arguments);
    return s;
}

YSmartPtr<YMutableString> YMutableString::stringWithFormatV(const char* format, va_list arguments)
{
    auto s = YMake<YMutableStringCFString>(true);
    YFormatV(s.get(), format, arguments);
    return s;
}

YSmartPtr<YMutableString> YMutableString::stringWithFormat(const YString* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    YSmartPtr<YMutableString> s = stringWithFormatV(format, arguments);
    va_end(arguments);
    return s;
}

YSmartPtr<YMutableString> YMutableString::stringWithFormatV(const YString* format, va_list arguments)
{
    auto s = YMake<YMutableStringCFString>(true);
    YFormatV(s.get(), format, arguments);
    return s;
}

void YMutableString::appendFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    appendFormatV(format, arguments);
    va_end(arguments);
}

void YMutableString::appendFormat(const YString* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    appendFormatV(format, arguments);
    va_end(arguments);
}

YMutableString& YMutableString::appendInt(int32_t value)
{
    appendFormat("%d", value);
    return *this;
}

YMutableString& YMutableString::appendInt64(int64_t value)
{
    // int64_t is long on some platforms and long long on others; the cast makes the argument match
    // %lld on both.
    appendFormat("%lld", static_cast<long long>(value));
    return *this;
}

YMutableString& YMutableString::appendUInt64(uint64_t value)
{
    appendFormat("%llu", static_cast<unsigned long long>(value));
    return *this;
}

YMutableString& YMutableString::appendDescription(const YObject* object)
{
    appendFormat("%Y", object);
    return *this;
}

uint64_t YMutableString::replaceOccurrencesOfString(const YString* target, const YString* replacement)
{
    return replaceOccurrencesOfStringInRange(target, replacement, 0, YMakeRange(0, length()));
}

void YMutableString::appendPathComponent(const YString* component)
{
    // "a" and "a/" both become "a/b" for the component "b", and an empty string becomes "/b". Only
    // this string's end is looked at, so "a" with "/b" gives "a//b".
    if (length() == 0 || characterAtIndex(length() - 1) != u'/') appendCharacter(u'/');
    appendString(component);
}

void YMutableString::deleteLastPathComponent()
{
    if (length() == 1 && (characterAtIndex(0) == u'/' || characterAtIndex(0) == u'\\')) return;
    // Scans back with i one past the unit tested, so the unsigned counter can end at 0 without
    // wrapping. "/a/b" becomes "/a", "a/" becomes "a" and "/a" becomes empty; text without a "/"
    // stays as it is.
    for (uint64_t i = length(); i > 0; --i) {
        if (characterAtIndex(i - 1) == u'/') {
            deleteCharactersInRange(YMakeRange(i - 1, length() - (i - 1)));
            return;
        }
    }
}
