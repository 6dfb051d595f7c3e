// The file icon extractor over a listing of 1,000 paths of eight kinds (text, HTML, C source,
// PNG, PDF, ZIP, files without extension, folders), each path numbered at 32 x 32 by a new
// extractor per listing as the file channel uses one, against the content-type look-up of the
// same paths alone, in the same program. Icons are drawn once per kind and size, so the listing
// should take at most twice the look-up's time (0.5 at the least).

#include "ZoduDideruz/FileIcons/Platform/Linux/YContentTypeLinux.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractorMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFileIconBenchPaths = 1000;

struct FileIconBenchKind {
    const char* suffix;
    const char* bytes;
    size_t length;
};

const FileIconBenchKind kFileIconBenchKinds[] = {
    {".txt", "plain text\n", 11},
    {".html", "<!DOCTYPE html><html></html>\n", 30},
    {".c", "int main(void) { return 0; }\n", 29},
    {".png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16},
    {".pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15},
    {".zip", "PK\x03\x04\x14\0\0\0", 8},
    {"", "\x00\x01\x02\x03\xFE\xFF", 6},
    {nullptr, nullptr, 0}, // a folder
};

// Made once, removed at exit.
const std::vector<std::string>& fileIconBenchPaths()
{
    static const std::vector<std::string> paths = [] {
        char name[] = "/tmp/halvane-icon-bench-XXXXXX";
        const std::string root = mkdtemp(name) ? name : "/tmp";
        std::vector<std::string> made;
        for (int i = 0; i < kFileIconBenchPaths; ++i) {
            const FileIconBenchKind& kind = kFileIconBenchKinds[i % 8];
            std::string path = root + "/item" + std::to_string(i) + (kind.suffix ? kind.suffix : "");
            if (kind.suffix)
                std::ofstream(path, std::ios::binary).write(kind.bytes, static_cast<std::streamsize>(kind.length));
            else
                mkdir(path.c_str(), 0700);
            made.push_back(path);
        }
        static std::string removeAtExit = root;
        atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        return made;
    }();
    return paths;
}

void BM_FileIconListing(benchmark::State& state)
{
    std::vector<YSmartPtr<YString>> paths;
    for (const std::string& path : fileIconBenchPaths()) paths.push_back(YString::stringWithUTF8String(path.c_str()));
    uint32_t icons = 0;
    for (auto _ : state) {
        YSmartPtr<YFileIconExtractor> extractor = YCast<YFileIconExtractor>(
            YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName));
        extractor->setIconSize(32, 32);
        icons = 0;
        for (const auto& path : paths) {
            bool numbered = false;
            uint32_t index = 0;
            YSmartPtr<YData> data = extractor->iconDataForFileIndexed(path.get(), &numbered, &index);
            benchmark::DoNotOptimize(data.get());
            if (data && !numbered) ++icons;
        }
    }
    state.counters["icons"] = icons;
}
BENCHMARK(BM_FileIconListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileIconListingContentTypes(benchmark::State& state)
{
    const std::vector<std::string>& paths = fileIconBenchPaths();
    size_t typed = 0;
    for (auto _ : state) {
        typed = 0;
        for (const std::string& path : paths) {
            std::string type = YContentTypeLinux::contentTypeOfPath(path.c_str());
            benchmark::DoNotOptimize(type.data());
            typed += !type.empty();
        }
    }
    state.counters["typed"] = static_cast<double>(typed);
}
BENCHMARK(BM_FileIconListingContentTypes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
