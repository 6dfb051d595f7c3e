/*
 * Renders a tree of dictionaries and arrays as one line of text, with a fixed mask in place of
 * each value whose key names a secret. maskedDescription creates the output string and passes it
 * to describe, which picks the dictionary or array writer; those call describe again for their
 * children, one level deeper. A masked value is never visited, so a whole subtree under a secret
 * key disappears behind one mask.
 */
#include "Engine/ServerList/HVSecretMasking.h"

#include "Engine/ServerList/HVServerListUnits.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableString.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Deep enough for any parameter dictionary; a deeper tree is cut rather than walked.
constexpr int kMaxDepth = 32;

std::u16string lowerASCII(const YString* text)
{
    std::u16string units;
    uint64_t length = text->length();
    units.reserve(length);
    for (uint64_t i = 0; i < length; ++i) {
        char16_t unit = text->characterAtIndex(i);
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
        units.push_back(unit);
    }
    return units;
}

// Declared ahead because the container writers and this function call each other.
void describe(const YObject* object, YMutableString* out, int depth);

// Keys are sorted first, so equal dictionaries give the same text whatever order allKeys returns.
void describeDictionary(const YDictionary* dictionary, YMutableString* out, int depth)
{
    std::vector<std::pair<std::u16string, YSmartPtr<YObject>>> entries;
    YSmartPtr<YMutableArray> keys = dictionary->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YObject* key = keys->objectAtIndex(i);
        YSmartPtr<YString> keyText = YCast<YString>(key);
        // A key that is not a string takes part through its description, both for sorting and for
        // the secret test.
        if (!keyText) keyText = key->description();
        entries.emplace_back(std::u16string(hvServerListUnits(keyText)), YSmartPtr<YObject>(key));
    }
    // Compares the text alone, as the key objects in the pairs have no order of their own.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out->appendCString("{", kYStringEncodingUTF8);
    bool first = true;
    for (const auto& [units, key] : entries) {
        if (!first) out->appendCString("; ", kYStringEncodingUTF8);
        first = false;
        YSmartPtr<YString> keyText = YCast<YString>(key.get());
        if (!keyText) keyText = key->description();
        out->appendString(keyText);
        out->appendCString(" = ", kYStringEncodingUTF8);
        if (HVSecretMasking::isSecretKey(keyText))
            out->appendCString(HVSecretMasking::kMask, kYStringEncodingUTF8);
        else
            describe(dictionary->objectForKey(key.get()), out, depth + 1);
    }
    out->appendCString("}", kYStringEncodingUTF8);
}

void describeArray(const YArray* array, YMutableString* out, int depth)
{
    out->appendCString("(", kYStringEncodingUTF8);
    for (uint64_t i = 0; i < array->count(); ++i) {
        if (i > 0) out->appendCString(", ", kYStringEncodingUTF8);
        describe(array->objectAtIndex(i), out, depth + 1);
    }
    out->appendCString(")", kYStringEncodingUTF8);
}

void describe(const YObject* object, YMutableString* out, int depth)
{
    if (!object) {
        out->appendCString("(null)", kYStringEncodingUTF8);
        return;
    }
    const YDictionary* dictionary = YCastPtr<YDictionary>(object);
    const YArray* array = YCastPtr<YArray>(object);
    // The limit stops containers only: at depth 32 a nested array becomes "...", while a string or
    // number there is still written.
    if ((dictionary || array) && depth >= kMaxDepth) {
        out->appendCString("...", kYStringEncodingUTF8);
    } else if (dictionary) {
        describeDictionary(dictionary, out, depth);
    } else if (array) {
        describeArray(array, out, depth);
    } else {
        out->appendString(object->description());
    }
}

} // namespace

bool HVSecretMasking::isSecretKey(const YString* key)
{
    if (!key) return false;
    // Case and separators go before the search, so "Access_Code" becomes "accesscode" and matches.
    // The search is for a substring: "sessionTokenId" is secret too.
    std::u16string lower = lowerASCII(key);
    // "access-code" and "access_code" name the same secret as "accessCode".
    std::erase_if(lower, [](char16_t c) { return c == u'-' || c == u'_'; });
    for (const char16_t* word : {u"password", u"token", u"accesscode"})
        if (lower.find(word) != std::u16string::npos) return true;
    return false;
}

YSmartPtr<YString> HVSecretMasking::maskedDescription(const YObject* object)
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    describe(object, out, 0);
    return out;
}
