// Merging 1,000 repeated header fields ("Via: proxy-N") into one value: YHTTPHeader's merge
// against building the same joined string once with YMutableString appends. The merge must stay
// linear, so the two lines stay within a small factor of each other (3x at most); a merge that
// copied the value on every field grows with the square of the count and falls far behind.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YMutableString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kFields = 1000;

const std::vector<YSmartPtr<YString>>& values()
{
    static const std::vector<YSmartPtr<YString>> shared = [] {
        std::vector<YSmartPtr<YString>> out;
        for (int i = 0; i < kFields; ++i)
            out.push_back(YString::stringWithUTF8String(("proxy-" + std::to_string(i) + ".test:3128").c_str()));
        return out;
    }();
    return shared;
}

void BM_HeaderMergeRepeatedFields(benchmark::State& state)
{
    YSmartPtr<YString> name = YString::stringWithUTF8String("Via");
    uint64_t length = 0;
    for (auto _ : state) {
        YSmartPtr<YHTTPHeader> header = YHTTPHeader::header();
        for (const YSmartPtr<YString>& value : values())
            header->addValueForKey(name, value);
        length = header->valueForKey(name)->length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["units"] = static_cast<double>(length);
}
BENCHMARK(BM_HeaderMergeRepeatedFields);

void BM_ReferenceJoinOnce(benchmark::State& state)
{
    uint64_t length = 0;
    for (auto _ : state) {
        YSmartPtr<YMutableString> joined = YMutableString::string();
        bool first = true;
        for (const YSmartPtr<YString>& value : values()) {
            if (!first) joined->appendCString(", ", kYStringEncodingASCII);
            joined->appendString(value);
            first = false;
        }
        length = joined->length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["units"] = static_cast<double>(length);
}
BENCHMARK(BM_ReferenceJoinOnce);

} // namespace
