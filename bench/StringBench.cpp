// String speed against references in the same program: UTF-8 decoding of 1 KiB against ICU's
// u_strFromUTF8, and the library formatter into a mutable string against glibc snprintf.

#include "RizuDuvadudova/YFormat.h"
#include "RizuDuvadudova/YMutableString.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>

namespace {

// 1 KiB of mostly ASCII text with some two- and three-byte characters.
const std::string& kilobyteText()
{
    static const std::string text = [] {
        std::string t;
        const char* words[] = {"connection ",  "caf\xC3\xA9 ", "server-42 ",
                               "\xE2\x82\xAC", "display ",     "\xD0\x96"};
        for (int i = 0; t.size() < 1024; ++i)
            t += words[i % 6];
        t.resize(1024);
        while ((static_cast<unsigned char>(t.back()) & 0xC0) == 0x80 ||
               static_cast<unsigned char>(t.back()) >= 0xC0)
            t.back() = 'x';
        return t;
    }();
    return text;
}

void StringWithUTF8String1KiB(benchmark::State& state)
{
    const char* text = kilobyteText().c_str();
    for (auto _ : state) {
        YSmartPtr<YString> s = YString::stringWithUTF8String(text);
        benchmark::DoNotOptimize(s.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(StringWithUTF8String1KiB);

void ReferenceICUStrFromUTF8_1KiB(benchmark::State& state)
{
    const std::string& text = kilobyteText();
    UChar buffer[1100];
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8(buffer, 1100, &length, text.c_str(), int32_t(text.size()), &status);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(ReferenceICUStrFromUTF8_1KiB);

void FormatIntStringDouble(benchmark::State& state)
{
    YSmartPtr<YMutableString> s = YMutableString::string();
    for (auto _ : state) {
        s->removeAllCharacters();
        s->appendFormat("%d %s %f", 123456, "text", 3.14159);
        benchmark::DoNotOptimize(s->length());
    }
}
BENCHMARK(FormatIntStringDouble);

void ReferenceSnprintfIntStringDouble(benchmark::State& state)
{
    for (auto _ : state) {
        char buffer[128];
        const int n = std::snprintf(buffer, sizeof buffer, "%d %s %f", 123456, "text", 3.14159);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(ReferenceSnprintfIntStringDouble);

} // namespace
