// A file manager pane taking a finished listing of 100,000 entries (its rows sorted by name
// case-insensitively and handed to the window, the pane and its rows freed again), against a plain
// case-insensitive sort of the same names as std::strings. Compare the pane's line with the
// reference below it.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kListingEntries = 100000;

class QuietPaneListener : public HVFXPaneListener {
public:
    void paneRowsChanged(HVFXPane*, const std::set<uint64_t>& selection, bool) override { shown += selection.size(); }
    void paneControlsChanged(HVFXPane*) override {}
    void paneStartedTask(HVFXPane*, HVFXTask*) override {}
    uint64_t shown = 0;
};

// In the order an agent lists them: file1, file2, ... file100000, 7 bytes each.
std::vector<std::string> listingNames()
{
    std::vector<std::string> names;
    for (int i = 1; i <= kListingEntries; ++i) names.push_back("file" + std::to_string(i));
    return names;
}

void BM_PaneTakesAHundredThousandEntryListing(benchmark::State& state)
{
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    for (const std::string& name : listingNames()) {
        YSmartPtr<HVPFileDirEntry> entry = YMake<HVPFileDirEntry>();
        entry->type = kHVPFileItemTypeRegular;
        entry->size = 7;
        entry->name = YString::stringWithUTF8String(name.c_str());
        entries->addObject(entry.get());
    }
    YSmartPtr<YString> separator = YString::stringWithUTF8String("/");
    YSmartPtr<YString> folder = YString::stringWithUTF8String("/big");
    QuietPaneListener listener;
    for (auto _ : state) {
        YSmartPtr<HVFXPane> pane = YMake<HVFXPane>(false, nullptr, separator.get(), &listener);
        pane->setListing(folder.get(), entries.get());
        benchmark::DoNotOptimize(pane->rows->count());
    }
}
BENCHMARK(BM_PaneTakesAHundredThousandEntryListing)->Unit(benchmark::kMillisecond);

void BM_PlainSortOfTheSameNames(benchmark::State& state)
{
    const std::vector<std::string> names = listingNames();
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_PlainSortOfTheSameNames)->Unit(benchmark::kMillisecond);

} // namespace
