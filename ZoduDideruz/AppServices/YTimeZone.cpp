/*
 * Picks the zone object for the running platform and translates between IANA names and Windows
 * keys. timeZone asks the shared factory first and falls back to the generic zone. The
 * translations are linear scans over constant tables whose entries are blank-separated lists, and
 * windowsZoneForZoneName chains the mapping search with the alias search. Nothing is cached, so
 * every lookup splits the lists again.
 */
#include "ZoduDideruz/AppServices/YTimeZone.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "ZoduDideruz/AppServices/YTimeZoneGeneric.h"

#include <string>
#include <vector>

const YClassName YTimeZone::kClassName = "YTimeZone";

namespace {

std::vector<std::string> splitAtBlanks(const char* list)
{
    std::vector<std::string> names;
    std::string text = list;
    size_t at = 0;
    // For "A B" the names start at 0 and 2; then at becomes 4, past the size of 3, and the loop
    // ends. An empty text still yields one empty name.
    while (at <= text.size()) {
        size_t blank = text.find(' ', at);
        if (blank == std::string::npos) blank = text.size();
        names.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return names;
}

bool listContains(const char* list, const std::string& name)
{
    // Whole entries are compared, so a fragment such as "Pacific" does not match a longer name
    // containing it.
    for (const std::string& entry : splitAtBlanks(list))
        if (entry == name) return true;
    return false;
}

const char* mappedKey(const std::string& name)
{
    for (size_t i = 0; i < kYTimeZoneMappingCount; ++i)
        if (listContains(kYTimeZoneMapping[i].names, name)) return kYTimeZoneMapping[i].key;
    return nullptr;
}

const char* aliasGroupOf(const std::string& name)
{
    for (size_t i = 0; i < kYTimeZoneAliasGroupCount; ++i)
        if (listContains(kYTimeZoneAliasGroups[i], name)) return kYTimeZoneAliasGroups[i];
    return nullptr;
}

} // namespace

void* YTimeZone::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YTimeZone> YTimeZone::timeZone()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    // If creation or the cast gives null, control still reaches the generic zone below.
    if (factory && factory->implementationCount(true, kClassName) > 0)
        if (YSmartPtr<YTimeZone> zone = YCast<YTimeZone>(factory->createInstance(true, kClassName))) return zone;
    return YMake<YTimeZoneGeneric>();
}

YSmartPtr<YString> YTimeZone::windowsZoneForZoneName(const YString* name)
{
    const char* text = name ? name->UTF8String() : nullptr;
    if (!text || !*text) return YString::string();
    if (const char* key = mappedKey(text)) return YString::stringWithUTF8String(key);
    // "Asia/Kolkata" has no pair of its own, but its group also holds "Asia/Calcutta", which maps
    // to "India Standard Time".
    if (const char* group = aliasGroupOf(text))
        for (const std::string& other : splitAtBlanks(group))
            if (other != text)
                if (const char* key = mappedKey(other)) return YString::stringWithUTF8String(key);
    return YString::string();
}

YSmartPtr<YString> YTimeZone::zoneNamesOfWindowsZone(const YString* key)
{
    const char* text = key ? key->UTF8String() : nullptr;
    if (text)
        for (size_t i = 0; i < kYTimeZoneMappingCount; ++i)
            if (std::string(kYTimeZoneMapping[i].key) == text)
                return YString::stringWithUTF8String(kYTimeZoneMapping[i].names);
    return YString::string();
}

uint64_t YTimeZone::windowsZoneMappingCount()
{
    return kYTimeZoneMappingCount;
}

YSmartPtr<YArray> YTimeZone::aliasGroupOfZoneName(const YString* name)
{
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    const char* text = name ? name->UTF8String() : nullptr;
    const char* group = text ? aliasGroupOf(text) : nullptr;
    if (!group) {
        // A null name leaves the array empty.
        if (name) names->addObject(const_cast<YString*>(name));
        return names;
    }
    for (const std::string& entry : splitAtBlanks(group))
        names->addObject(YString::stringWithUTF8String(entry.c_str()).get());
    return names;
}
