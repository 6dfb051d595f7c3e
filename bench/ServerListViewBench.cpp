// A scanner view of 10,000 entries. One search keystroke (copy, filter, sort by name) against
// std::sort of the same 10,000 names as pre-folded std::u16string (aim: at most 10 times), and
// re-selecting the current order against one pass of the view's comparator over the adjacent
// pairs (aim: at most 2 times).

#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerListViewTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kServerListViewEntries = 10000;

YSmartPtr<YString> serverListViewText(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

struct ServerListViewFixture {
    YSmartPtr<server_list_view_test::ScriptedScanner> scanner;
    YSmartPtr<HVNetScannerView> view;
    std::vector<std::u16string> folded;

    ServerListViewFixture() : scanner(YMake<server_list_view_test::ScriptedScanner>(serverListViewText("bench")))
    {
        // Names in a scrambled order, of mixed case, so that the sort has work to do.
        for (int i = 0; i < kServerListViewEntries; ++i) {
            int n = (i * 7919) % kServerListViewEntries;
            std::string name = (n % 2 ? "Computer " : "computer ") + std::to_string(n);
            YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
                serverListViewText("connectionTypeVNC"), serverListViewText(name),
                serverListViewText("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)));
            scanner->add(entry);
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            folded.emplace_back(lower.begin(), lower.end());
        }
        view = YMake<HVNetScannerView>();
        view->setScanner(scanner);
    }
};

ServerListViewFixture& serverListViewFixture()
{
    static ServerListViewFixture made;
    return made;
}

void BM_SearchKeystroke(benchmark::State& state)
{
    ServerListViewFixture& f = serverListViewFixture();
    YSmartPtr<YString> texts[] = {serverListViewText("omp"), serverListViewText("ompu")};
    int next = 0;
    for (auto _ : state) {
        f.view->setSearchString(texts[next ^= 1]);
        benchmark::DoNotOptimize(f.view->servers().get());
    }
    if (f.view->servers()->count() != kServerListViewEntries) state.SkipWithError("entries filtered out");
    state.SetItemsProcessed(state.iterations() * kServerListViewEntries);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// The reference: the pre-folded names copied and sorted.
void BM_SortFoldedNames_Reference(benchmark::State& state)
{
    ServerListViewFixture& f = serverListViewFixture();
    for (auto _ : state) {
        std::vector<std::u16string> names = f.folded;
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * kServerListViewEntries);
}
BENCHMARK(BM_SortFoldedNames_Reference)->Unit(benchmark::kMicrosecond);

void BM_ReselectSort(benchmark::State& state)
{
    ServerListViewFixture& f = serverListViewFixture();
    f.view->setSearchString(nullptr);
    f.view->setSortType(HVServerSortByName, false);
    for (auto _ : state) {
        if (f.view->setSortType(HVServerSortByName, false)) state.SkipWithError("sorted again");
    }
    state.SetItemsProcessed(state.iterations() * kServerListViewEntries);
}
BENCHMARK(BM_ReselectSort)->Unit(benchmark::kMicrosecond);

// The reference: the view's comparator over every adjacent pair of the sorted array.
void BM_ComparatorPass_Reference(benchmark::State& state)
{
    ServerListViewFixture& f = serverListViewFixture();
    f.view->setSearchString(nullptr);
    YSmartPtr<YArray> sorted = f.view->servers();
    for (auto _ : state) {
        int64_t sum = 0;
        for (uint64_t i = 1; i < sorted->count(); ++i)
            sum += f.view->compareServers(sorted->objectAtIndex(i - 1), sorted->objectAtIndex(i));
        if (sum > 0) state.SkipWithError("not in order");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kServerListViewEntries);
}
BENCHMARK(BM_ComparatorPass_Reference)->Unit(benchmark::kMicrosecond);

} // namespace
