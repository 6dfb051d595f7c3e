#pragma once
// Helpers of the entry kinds' tests: a form item written as one line of text, so that tests
// compare whole items with hand-written tables, and a dictionary's differences from an earlier
// copy of it, so that tests see everything a call changed.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace settings_form_test {

inline std::string textOf(const YObject* value)
{
    if (!value) return "<null>";
    if (const YString* string = YCastPtr<YString>(value)) return string->UTF8String();
    if (const YNumber* number = YCastPtr<YNumber>(value)) {
        if (number->isInteger()) return std::to_string(number->longValue());
        if (number->isFloatingPoint()) return std::to_string(number->doubleValue());
        return number->boolValue() ? "true" : "false";
    }
    if (const YArray* array = YCastPtr<YArray>(value)) {
        std::string joined = "[";
        for (uint64_t i = 0; i < array->count(); ++i)
            joined += (i ? "," : "") + textOf(array->objectAtIndex(i));
        return joined + "]";
    }
    YSmartPtr<YString> description = value->description();
    return description ? description->UTF8String() : "?";
}

// "type promptValue=... values=[...] friendlyValues=[...] maxLength=..." with the fields the
// item has, in that order; "<none>" for no item, and "+keys" when the item holds other keys.
inline std::string describeItem(const YDictionary* item)
{
    if (!item) return "<none>";
    static const char* const kFields[] = {"promptValue", "values", "friendlyValues", "maxLength"};
    auto field = [item](const char* key) { return item->objectForKey(YString::stringWithUTF8String(key)); };
    std::string line = textOf(field("type"));
    int64_t known = field("type") ? 1 : 0;
    for (const char* key : kFields) {
        YSmartPtr<YObject> value = field(key);
        if (!value) continue;
        ++known;
        line += std::string(" ") + key + "=" + textOf(value);
    }
    if (known != item->count()) line += " +keys";
    return line;
}

// Each key whose value differs between the two dictionaries, with its new value ("<null>" when
// it went away).
inline std::map<std::string, std::string> changes(const YDictionary* before, const YDictionary* after)
{
    std::map<std::string, std::string> result;
    auto visit = [&](const YDictionary* from) {
        YSmartPtr<YArray> keys = from->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            YSmartPtr<YObject> old = before->objectForKey(key);
            YSmartPtr<YObject> now = after->objectForKey(key);
            bool same = old ? old->isEqual(now) : !now;
            if (!same) result[textOf(key)] = textOf(now);
        }
    };
    visit(before);
    visit(after);
    return result;
}

// The array's strings, in order.
inline std::vector<std::string> strings(const YArray* array)
{
    std::vector<std::string> result;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        result.push_back(textOf(array->objectAtIndex(i)));
    return result;
}

} // namespace settings_form_test
