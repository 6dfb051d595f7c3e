#include "Engine/ServerList/HVServerListEntryIndex.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/HVServerListUnits.h"
#include "RizuDuvadudova/YArray.h"

#include <algorithm>

namespace {

std::u16string hvServerListIndexLowered(const YString* name)
{
    return std::u16string(hvServerListUnits(name->lowercaseString()));
}

} // namespace

void HVServerListEntryIndex::add(HVCommonSettings* settings)
{
    Keys& keys = keys_[settings];
    keys.uid = settings->serverUid();
    if (keys.uid) byUID_.try_emplace(std::u16string(hvServerListUnits(keys.uid)), settings);
    const auto* entry = YCastPtr<RFBServerSettings>(settings);
    keys.name = entry && entry->isScreenType() ? entry->name() : nullptr;
    if (!keys.name) return;
    keys.lower = hvServerListIndexLowered(keys.name);
    byName_[keys.lower].push_back(settings);
}

void HVServerListEntryIndex::remove(const HVCommonSettings* settings)
{
    auto keys = keys_.find(settings);
    if (keys == keys_.end()) return;
    if (keys->second.uid) {
        auto held = byUID_.find(std::u16string(hvServerListUnits(keys->second.uid)));
        if (held != byUID_.end() && held->second == settings) byUID_.erase(held);
    }
    auto bucket = byName_.find(keys->second.lower);
    if (keys->second.name && bucket != byName_.end()) {
        std::erase(bucket->second, settings);
        if (bucket->second.empty()) byName_.erase(bucket);
    }
    keys_.erase(keys);
}

void HVServerListEntryIndex::rebuild(const YArray* entries)
{
    keys_.clear();
    byUID_.clear();
    byName_.clear();
    for (uint64_t i = 0; entries && i < entries->count(); ++i)
        if (auto* settings = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i))) add(settings);
}

bool HVServerListEntryIndex::isCurrent(const HVCommonSettings* settings) const
{
    auto keys = keys_.find(settings);
    if (keys == keys_.end()) return false;
    YSmartPtr<YString> uid = settings->serverUid();
    if (uid.get() != keys->second.uid.get() && !(uid && uid->isEqual(keys->second.uid))) return false;
    if (!keys->second.name) return true;
    YSmartPtr<YString> name = settings->name();
    return name.get() == keys->second.name.get() || (name && name->isEqual(keys->second.name));
}

HVCommonSettings* HVServerListEntryIndex::entryWithUID(const YString* uid, const YArray* entries)
{
    if (!uid) return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto held = byUID_.find(std::u16string(hvServerListUnits(uid)));
        if (held == byUID_.end()) return nullptr;
        if (isCurrent(held->second)) return held->second;
        rebuild(entries);
    }
    return nullptr;
}

YSmartPtr<RFBServerSettings> HVServerListEntryIndex::entryWithName(const YString* name, const YArray* entries)
{
    if (!name) return nullptr;
    const std::u16string lower = hvServerListIndexLowered(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto bucket = byName_.find(lower);
        if (bucket == byName_.end()) return nullptr;
        const std::vector<HVCommonSettings*>& holders = bucket->second;
        bool current = std::all_of(holders.begin(), holders.end(),
                                   [this](const HVCommonSettings* held) { return isCurrent(held); });
        if (!current) {
            rebuild(entries);
            continue;
        }
        if (holders.size() == 1) return YCast<RFBServerSettings>(holders.front());
        // Several entries share the name: the first of the array answers.
        for (uint64_t i = 0; entries && i < entries->count(); ++i) {
            auto* settings = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i));
            if (std::find(holders.begin(), holders.end(), settings) != holders.end())
                return YCast<RFBServerSettings>(settings);
        }
        return nullptr;
    }
    return nullptr;
}
