// Fuzzes the loading of stored keyboard profiles: arbitrary bytes read as a binary property list
// become the stored "keyMappings" value. Loading never crashes or overreads, always ends with the
// five standard profiles, and what it saves loads again to the same table.

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// A settings store held in memory, so no input reaches a file.
class MemorySettings : public YAppSettings {
public:
    YSmartPtr<YObject> objectForKey(const YString* key) override { return values->objectForKey(key); }
    void setObjectForKey(YObject* value, const YString* key) override
    {
        if (value)
            values->setObjectForKey(value, const_cast<YString*>(key));
        else
            values->removeObjectForKey(key);
    }
    void removeObjectForKey(const YString* key) override { values->removeObjectForKey(key); }
    YResult synchronize() override { return 0; }
    YSmartPtr<YMutableDictionary> values = YMutableDictionary::dictionary();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YObject> tree = YPropertyList::objectWithBinaryBytes(data, size);
    if (!tree) return 0;
    YSmartPtr<MemorySettings> settings = YMake<MemorySettings>();
    YSmartPtr<YString> key = YString::stringWithUTF8String("keyMappings");
    settings->setObjectForKey(tree, key);
    YSmartPtr<HVKeyMapper> mapper = YMake<HVKeyMapper>(settings.get());
    for (const char* name : {"macVESK", "macSS", "winVESK", "winRDP", "other"})
        check(mapper->profiles()->objectForKey(YString::stringWithUTF8String(name)) != nullptr);
    mapper->saveProfiles();
    YSmartPtr<YObject> saved = settings->objectForKey(key);
    YSmartPtr<HVKeyMapper> again = YMake<HVKeyMapper>(settings.get());
    again->saveProfiles();
    check(YObject::equalObjects(saved, settings->objectForKey(key)));
    return 0;
}
