#pragma once
// Helpers of the form models' tests: a form list written as one line per element, so that
// tests compare whole lists with hand-written ones, and the entries the forms are made for.
//
//   a key                 "key:<id>"
//   a form item           "<type>:<id or title>:<level>:<icon>:<submodel>" followed by every
//                         other field as "|name=value", in name order
//
// The id is the item's "id", else its "value" text (a section's title, a hint's text); the
// icon is "sectionIconID" or "icon"; the submodel is "sectionSubmodel", or "value" of a
// "submodel" item, written by the name the test gave that object. A hint's "value", which
// repeats its id, is left out when it does.

#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SettingsFormTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace form_model_test {

using Lines = std::vector<std::string>;

inline YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// The objects a test names in the lines it expects.
class Names {
public:
    Names() = default;
    Names(std::initializer_list<std::pair<const YObject*, const char*>> names) : names_(names) {}
    void add(const YObject* object, const char* name) { names_.emplace_back(object, name); }
    std::string nameOf(const YObject* object) const
    {
        if (!object) return "";
        for (const auto& [known, name] : names_)
            if (known == object) return name;
        return "?";
    }

private:
    std::vector<std::pair<const YObject*, const char*>> names_;
};

inline std::string fieldText(const YObject* value, const Names& names);

// "{name=value,...}" in name order.
inline std::string dictionaryText(const YDictionary* dictionary, const Names& names)
{
    std::vector<std::string> fields;
    YSmartPtr<YArray> keys = dictionary->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i)
        fields.push_back(settings_form_test::textOf(keys->objectAtIndex(i)) + "=" +
                         fieldText(dictionary->objectForKey(keys->objectAtIndex(i)), names));
    std::sort(fields.begin(), fields.end());
    std::string text = "{";
    for (size_t i = 0; i < fields.size(); ++i)
        text += (i ? "," : "") + fields[i];
    return text + "}";
}

inline std::string fieldText(const YObject* value, const Names& names)
{
    if (const auto* dictionary = YCastPtr<YDictionary>(value)) return dictionaryText(dictionary, names);
    if (YCastPtr<HVSettingsModel>(value)) return names.nameOf(value);
    return settings_form_test::textOf(value);
}

inline std::string itemLine(const YDictionary* item, const Names& names)
{
    auto field = [item](const char* key) { return item->objectForKey(str(key)); };
    std::string type = settings_form_test::textOf(field("type"));
    std::vector<std::string> used = {"type"};
    auto take = [&](std::initializer_list<const char*> keys) -> YSmartPtr<YObject> {
        for (const char* key : keys)
            if (YSmartPtr<YObject> value = field(key)) {
                used.push_back(key);
                return value;
            }
        return nullptr;
    };
    YSmartPtr<YObject> id = take({"id"});
    if (!id && YCastPtr<YString>(field("value").get())) id = take({"value"});
    YSmartPtr<YObject> level = take({"sectionLevel"});
    YSmartPtr<YObject> icon = take({"sectionIconID", "icon"});
    YSmartPtr<YObject> submodel = type == "submodel" ? take({"value"}) : take({"sectionSubmodel"});
    if (type == "hint" && id && id->isEqual(field("value"))) used.push_back("value");

    std::string line = type + ":" + (id ? settings_form_test::textOf(id) : "") + ":" +
                       (level ? settings_form_test::textOf(level) : "") + ":" +
                       (icon ? settings_form_test::textOf(icon) : "") + ":" + names.nameOf(submodel);
    std::vector<std::string> rest;
    YSmartPtr<YArray> keys = item->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        std::string key = settings_form_test::textOf(keys->objectAtIndex(i));
        if (std::find(used.begin(), used.end(), key) != used.end()) continue;
        rest.push_back(key + "=" + fieldText(item->objectForKey(keys->objectAtIndex(i)), names));
    }
    std::sort(rest.begin(), rest.end());
    for (const std::string& extra : rest)
        line += "|" + extra;
    return line;
}

// The list as lines; "?" for an element that is neither a key nor a dictionary.
inline Lines linesOf(const YArray* list, const Names& names = {})
{
    Lines lines;
    for (uint64_t i = 0; list && i < list->count(); ++i) {
        YObject* element = list->objectAtIndex(i);
        if (const auto* key = YCastPtr<YString>(element))
            lines.push_back("key:" + std::string(key->UTF8String()));
        else if (const auto* item = YCastPtr<YDictionary>(element))
            lines.push_back(itemLine(item, names));
        else
            lines.push_back("?");
    }
    return lines;
}

// Lines joined, so that a golden list is written from parts.
inline Lines join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The lines from the first one equal to `from` (inclusive) up to the first one after it that
// starts with `until` (exclusive), or to the end.
inline Lines section(const Lines& lines, const std::string& from, const std::string& until)
{
    auto begin = std::find(lines.begin(), lines.end(), from);
    if (begin == lines.end()) return {};
    auto end = std::find_if(begin + 1, lines.end(),
                            [&](const std::string& line) { return line.rfind(until, 0) == 0; });
    return Lines(begin, end);
}

// An entry of the kind with the connection type and the given values set through the model,
// so that the entry's defaults are stored as they would be.
using Values = std::vector<std::pair<const char*, YSmartPtr<YObject>>>;

template <class Entry> YSmartPtr<Entry> entry(const char* type, const Values& values = {})
{
    YSmartPtr<Entry> made = YMake<Entry>();
    made->setValueForKey(str(type), str("connectionType"));
    for (const auto& [key, value] : values)
        made->setValueForKey(value, str(key));
    return made;
}

inline YSmartPtr<YObject> text(const char* utf8)
{
    return str(utf8);
}
inline YSmartPtr<YObject> number(int32_t value)
{
    return YNumber::numberWithInt(value);
}
inline YSmartPtr<YObject> flag(bool on)
{
    return YNumber::numberWithBool(on);
}

} // namespace form_model_test
