/*
 * Translates between type identifiers and their tags with one constant table, searched from the
 * top so that the first matching row wins. A tag that no row carries is spelled into an identifier
 * as hex, and preferredTag undoes that spelling, so nothing has to be registered or remembered
 * between calls. The lookups keep no changing state and can be called in any order.
 */
#include "Engine/Clipboard/HVUniformTypes.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>
#include <string>

// The order is shared with the tags array of every row and with tagMatches, which compares without
// case from index 2 on. A class moved here must move in those places too.
const char* const HVUniformTypes::kTagClasses[kTagClassCount] = {kOSTypeTagClass, kPboardTypeTagClass,
                                                                 kExtensionTagClass, kMIMETypeTagClass};

namespace {

using Entry = HVUniformTypes::Entry;

// The OSTypes "BMP ", "RTF ", "PDF " and "url " end with a space: four characters each.
// clang-format off
const Entry kEntries[] = {
    {"public.utf8-plain-text", {"utf8", "NSStringPboardType", nullptr, nullptr}, true, true},
    {"public.utf16-plain-text", {"utxt", nullptr, nullptr, nullptr}, true, true},
    {"public.jpeg", {"JPEG", nullptr, "jpeg", "image/jpeg"}, true, true},
    {"public.png", {"PNGf", "Apple PNG pasteboard type", "png", "image/png"}, true, true},
    {"com.compuserve.gif", {"GIFf", nullptr, "gif", "image/gif"}, true, true},
    {"public.tiff", {"TIFF", "NeXT TIFF v4.0 pasteboard type", "tif", "image/tiff"}, true, true},
    {"com.microsoft.bmp", {"BMP ", nullptr, "bmp", "image/bmp"}, true, true},
    {"public.rtf", {"RTF ", "NeXT Rich Text Format v1.0 pasteboard type", "rtf", "text/rtf"}, true, true},
    {"public.utf16-external-plain-text", {"ut16", nullptr, nullptr, nullptr}, true, false},
    {"public.plain-text", {"TEXT", nullptr, "txt", "text/plain"}, true, false},
    {"public.html", {"HTML", "Apple HTML pasteboard type", "html", "text/html"}, true, false},
    {"public.url", {"url ", "Apple URL pasteboard type", nullptr, nullptr}, true, false},
    {"public.file-url", {"furl", nullptr, nullptr, "text/uri-list"}, true, false},
    {"com.adobe.pdf", {"PDF ", "Apple PDF pasteboard type", "pdf", "application/pdf"}, true, false},
    {"public.svg-image", {nullptr, nullptr, "svg", "image/svg+xml"}, true, false},
    {"public.text", {nullptr, nullptr, nullptr, nullptr}, true, false},
    {"public.data", {nullptr, nullptr, nullptr, nullptr}, true, false},
    {"com.microsoft.dib", {nullptr, nullptr, nullptr, nullptr}, false, false},
};
// clang-format on

int tagClassIndex(const char* tagClass)
{
    // A null or unlisted class gives -1, which callers must test before using it as an index into
    // a row's tags.
    if (!tagClass) return -1;
    for (size_t i = 0; i < HVUniformTypes::kTagClassCount; ++i)
        if (std::strcmp(HVUniformTypes::kTagClasses[i], tagClass) == 0) return int(i);
    return -1;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool equalIgnoringASCIICase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y) return false;
    }
    // The loop stops at the end of the shorter string, so this holds only if both ended: "png"
    // against "pngx" compares NUL with 'x' and fails.
    return *a == *b;
}

bool tagMatches(int classIndex, const char* entryTag, const char* tag)
{
    // A row without a tag in this class matches nothing, and strcmp must not be given null.
    if (!entryTag) return false;
    // Extensions and MIME types are case-insensitive; OSTypes and pasteboard types are not.
    if (classIndex >= 2) return equalIgnoringASCIICase(entryTag, tag);
    return std::strcmp(entryTag, tag) == 0;
}

// Lowercase on purpose of decoding: hexValue accepts no capitals, so capitals here would make
// identifiers that cannot be read back.
const char kHex[] = "0123456789abcdef";

std::string hexOf(const char* text)
{
    std::string out;
    // Bytes are read unsigned, since a negative char would index outside kHex. "utxt" becomes
    // "75747874".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        out.push_back(kHex[*p >> 4]);
        out.push_back(kHex[*p & 15]);
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lowercase hex pairs back to their bytes; false for anything else.
bool unhex(const std::string& hex, std::string* out)
{
    if (hex.empty() || hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
        // A 00 pair is refused because tags are handed on as C strings, which a NUL would cut
        // short; hexOf stops at the NUL and so writes none. On failure, out may already hold the
        // bytes decoded before the bad pair.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        out->push_back(char(high << 4 | low));
    }
    return true;
}

// The tag class and tag a dynamic identifier was made from.
bool decodeDynamic(const char* identifier, std::string* tagClass, std::string* tag)
{
    const size_t prefixLength = std::strlen(HVUniformTypes::kTagDynamicPrefix);
    if (std::strncmp(identifier, HVUniformTypes::kTagDynamicPrefix, prefixLength) != 0) return false;
    std::string rest(identifier + prefixLength);
    // Hex digits contain no dot, so the first one parts class from tag; a second dot ends up in
    // the tag half and makes unhex fail. "dyn.hvt.61.62" gives class "a" and tag "b".
    size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    return unhex(rest.substr(0, dot), tagClass) && unhex(rest.substr(dot + 1), tag);
}

} // namespace

const HVUniformTypes::Entry* HVUniformTypes::entryForIdentifier(const YString* identifier)
{
    const char* text = identifier ? identifier->UTF8String() : nullptr;
    if (!text) return nullptr;
    for (const Entry& entry : kEntries)
        if (std::strcmp(entry.identifier, text) == 0) return &entry;
    return nullptr;
}

bool HVUniformTypes::isDeclared(const YString* identifier)
{
    const Entry* entry = entryForIdentifier(identifier);
    // An identifier can have a row and still be undeclared, as com.microsoft.dib is.
    return entry && entry->declared;
}

YSmartPtr<YString> HVUniformTypes::preferredTag(const YString* identifier, const char* tagClass)
{
    const int index = tagClassIndex(tagClass);
    const char* text = identifier ? identifier->UTF8String() : nullptr;
    if (!text) return nullptr;
    // A row settles the answer: where it has no tag, or the class is unlisted, the result is null
    // and no decoding is tried.
    if (const Entry* entry = entryForIdentifier(identifier))
        return index >= 0 && entry->tags[index] ? YStr(entry->tags[index]) : nullptr;
    std::string madeClass, madeTag;
    // The class is compared as text, not by index, so identifiers made from classes outside
    // kTagClasses give their tag back too.
    if (!decodeDynamic(text, &madeClass, &madeTag) || madeClass != tagClass) return nullptr;
    return YStr(madeTag.c_str());
}

YSmartPtr<YMutableArray> HVUniformTypes::preferredTags(const YString* identifier)
{
    YSmartPtr<YMutableArray> tags = YMutableArray::array();
    for (const char* tagClass : kTagClasses) {
        YSmartPtr<YString> tag = preferredTag(identifier, tagClass);
        if (!tag) continue;
        // Each value comes before its key, and the null ends the list. The temporary strings live
        // until the whole statement is done.
        tags->addObject(YMutableDictionary::dictionaryWithObjectsAndKeys(
                            YStr(tagClass).get(), YStr("tagClass").get(), tag.get(), YStr("tag").get(), nullptr)
                            .get());
    }
    return tags;
}

YSmartPtr<YString> HVUniformTypes::preferredIdentifierForTag(const char* tagClass, const char* tag)
{
    // Empty parts are refused because unhex rejects an empty half, so an identifier made from one
    // could not be decoded.
    if (!tagClass || !tag || !*tagClass || !*tag) return nullptr;
    const int index = tagClassIndex(tagClass);
    // An unlisted class skips the table and goes straight to a dynamic identifier.
    if (index >= 0)
        for (const Entry& entry : kEntries)
            if (tagMatches(index, entry.tags[index], tag)) return YStr(entry.identifier);
    // Depends on nothing but the two strings, so equal input gives equal identifiers: class "a"
    // with tag "b" makes "dyn.hvt.61.62".
    return YStr((std::string(kTagDynamicPrefix) + hexOf(tagClass) + "." + hexOf(tag)).c_str());
}

YSmartPtr<YString> HVUniformTypes::preferredIdentifierForTag(const YString* tagClass, const YString* tag)
{
    // Null strings pass through as null pointers, which the other overload answers with null.
    return preferredIdentifierForTag(tagClass ? tagClass->UTF8String() : nullptr,
                                     tag ? tag->UTF8String() : nullptr);
}
