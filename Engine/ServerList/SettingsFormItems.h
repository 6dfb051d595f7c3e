#pragma once
// Small makers of the form-item dictionaries that the entry kinds answer from formItemForKey:
// an item of a type, with a placeholder, with a maximum length, and a choice list with its
// optional titles. The texts are given as UTF-8 literals.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <initializer_list>

namespace settings_form {

inline YSmartPtr<YString> utf8Text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// The literals as strings, in order.
inline YSmartPtr<YArray> texts(std::initializer_list<const char*> values)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const char* value : values)
        list->addObject(utf8Text(value));
    return list;
}

// The integers as numbers, in order.
inline YSmartPtr<YArray> numbers(std::initializer_list<int32_t> values)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (int32_t value : values)
        list->addObject(YNumber::numberWithInt(value));
    return list;
}

// One translated title, looked up with its English text and its translator comment.
struct Title {
    const char* english;
    const char* comment = nullptr;
    // Titles such as "1920 x 1080" or "125%" read the same in every language.
    bool localized = true;
};

inline YSmartPtr<YString> titleText(const Title& title)
{
    return title.localized ? YLocalizedString(title.english, title.comment) : utf8Text(title.english);
}

inline YSmartPtr<YArray> titles(std::initializer_list<Title> values)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const Title& value : values)
        list->addObject(titleText(value));
    return list;
}

inline YSmartPtr<YDictionary> typed(const char* type)
{
    return YDictionary::dictionaryWithObjectForKey(utf8Text(type), utf8Text("type"));
}

inline YSmartPtr<YDictionary> prompted(const char* type, const YString* prompt)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(utf8Text(type), utf8Text("type"));
    item->setOptionalObjectForKey(const_cast<YString*>(prompt), utf8Text("promptValue"));
    return item;
}

// A placeholder given by its key, which the key-string table turns into the shown text.
inline YSmartPtr<YDictionary> prompted(const char* type, const char* promptKey)
{
    return prompted(type, utf8Text(promptKey));
}

inline YSmartPtr<YDictionary> limited(const char* type, int32_t maxLength)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(utf8Text(type), utf8Text("type"));
    item->setObjectForKey(YNumber::numberWithInt(maxLength), utf8Text("maxLength"));
    return item;
}

// A choice list; no titles leaves "friendlyValues" out.
inline YSmartPtr<YDictionary> select(const YArray* values, const YArray* friendlyValues)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(utf8Text("select"), utf8Text("type"));
    item->setObjectForKey(const_cast<YArray*>(values), utf8Text("values"));
    item->setOptionalObjectForKey(const_cast<YArray*>(friendlyValues), utf8Text("friendlyValues"));
    return item;
}

} // namespace settings_form
