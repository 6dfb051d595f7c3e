// Setting and looking up 10,000 string keys: YMutableDictionary against std::unordered_map with
// the strings' own hash (FNV-1a over the UTF-16 units), so the pair compares the tables alone.
// Compare each YDictionary line with the std::unordered_map line below it.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kKeys = 10000;

struct StringHash {
    size_t operator()(const std::u16string& text) const noexcept
    {
        uint64_t h = 0xcbf29ce484222325ull;
        for (char16_t unit : text) {
            h ^= unit;
            h *= 0x100000001b3ull;
        }
        return static_cast<size_t>(h);
    }
};

using ReferenceMap = std::unordered_map<std::u16string, void*, StringHash>;

struct Keys {
    std::vector<YSmartPtr<YString>> objects;
    std::vector<std::u16string> texts;
    bool sameHash = true;

    Keys()
    {
        for (int i = 0; i < kKeys; ++i) {
            std::string text = "settings.key." + std::to_string(i);
            objects.push_back(YString::stringWithUTF8String(text.c_str()));
            texts.emplace_back(text.begin(), text.end());
            sameHash = sameHash && objects.back()->hash() == StringHash()(texts.back());
        }
    }
};

const Keys& keys()
{
    static const Keys shared;
    return shared;
}

// The reference must hash as the strings do, or the comparison says nothing.
bool checkSameHash(benchmark::State& state)
{
    if (keys().sameHash) return true;
    state.SkipWithError("the reference hash no longer matches the string hash");
    return false;
}

void YDictionarySet(benchmark::State& state)
{
    if (!checkSameHash(state)) return;
    YSmartPtr<YNumber> value = YNumber::numberWithInt(1);
    for (auto _ : state) {
        YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
        for (const YSmartPtr<YString>& key : keys().objects)
            d->setObjectForKey(value, key);
        benchmark::DoNotOptimize(d.get());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(YDictionarySet);

void UnorderedMapSet(benchmark::State& state)
{
    if (!checkSameHash(state)) return;
    int value = 1;
    for (auto _ : state) {
        ReferenceMap map;
        for (const std::u16string& key : keys().texts)
            map[key] = &value;
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(UnorderedMapSet);

void YDictionaryLookup(benchmark::State& state)
{
    if (!checkSameHash(state)) return;
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    YSmartPtr<YNumber> value = YNumber::numberWithInt(1);
    for (const YSmartPtr<YString>& key : keys().objects)
        d->setObjectForKey(value, key);
    for (auto _ : state) {
        int64_t found = 0;
        for (const YSmartPtr<YString>& key : keys().objects)
            found += d->objectForKey(key) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(YDictionaryLookup);

void UnorderedMapLookup(benchmark::State& state)
{
    if (!checkSameHash(state)) return;
    int value = 1;
    ReferenceMap map;
    for (const std::u16string& key : keys().texts)
        map[key] = &value;
    for (auto _ : state) {
        int64_t found = 0;
        for (const std::u16string& key : keys().texts) {
            auto it = map.find(key);
            found += it != map.end() && it->second ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(UnorderedMapLookup);

} // namespace
