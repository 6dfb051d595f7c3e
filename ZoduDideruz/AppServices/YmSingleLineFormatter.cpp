#include "ZoduDideruz/AppServices/YmSingleLineFormatter.h"

#include "RizuDuvadudova/YString.h"

#include <vector>

const YClassName YmSingleLineFormatter::kClassName = "YmSingleLineFormatter";

void* YmSingleLineFormatter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YmSingleLineFormatter::isLineBreak(YUniChar unit)
{
    return (unit >= 0x000A && unit <= 0x000D) || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

bool YmSingleLineFormatter::isSkipped(YUniChar unit)
{
    // Tab and the space separators, then the line breaks.
    return unit == 0x0009 || unit == 0x0020 || unit == 0x00A0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000 || isLineBreak(unit);
}

YSmartPtr<YString> YmSingleLineFormatter::joinedString(const YString* text)
{
    uint64_t length = text ? text->length() : 0;
    std::vector<YUniChar> joined;
    joined.reserve(length);
    for (uint64_t at = 0; at < length;) {
        while (at < length && isSkipped(text->characterAtIndex(at)))
            ++at;
        for (; at < length && !isLineBreak(text->characterAtIndex(at)); ++at)
            joined.push_back(text->characterAtIndex(at));
    }
    return YString::stringWithCharacters(joined.data(), joined.size());
}

YSmartPtr<YString> YmSingleLineFormatter::stringForObjectValue(const YObject* value) const
{
    const YString* text = YCastPtr<YString>(value);
    return text ? joinedString(text) : nullptr;
}

bool YmSingleLineFormatter::getObjectValue(YSmartPtr<YObject>& value, const YString* string,
                                           YSmartPtr<YString>* error) const
{
    if (error) *error = nullptr;
    value = YSmartPtr<YObject>(joinedString(string).get());
    return true;
}

bool YmSingleLineFormatter::isPartialStringValid(const YString* partial, YSmartPtr<YString>& newEditingString,
                                                 YSmartPtr<YString>* error) const
{
    if (error) *error = nullptr;
    newEditingString = nullptr;
    uint64_t length = partial ? partial->length() : 0;
    for (uint64_t at = 0; at < length; ++at) {
        if (isLineBreak(partial->characterAtIndex(at))) {
            newEditingString = joinedString(partial);
            return false;
        }
    }
    return true;
}
