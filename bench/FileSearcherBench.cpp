// The file searcher over a generated tree of 100,000 files in 100 folders (a quarter of them
// ".png", a quarter ".jpg", the rest ".txt"), searching recursively for "png" and "jpg" with the
// cache warm, against nftw walking the same tree and testing the same extensions, in the same
// program. The searcher lists, tests and joins the names of every folder itself; it should take
// at most twice nftw's time (0.5 at the least).

#include "ZoduDideruz/AppServices/YFileSearcher.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFileSearcherBenchFolders = 100;
constexpr int kFileSearcherBenchFilesPerFolder = 1000;

const char* const kFileSearcherBenchExtensions[] = {"png", "jpg", "txt", "txt"};

// Made once, removed at exit.
const std::string& fileSearcherBenchTree()
{
    static const std::string root = [] {
        char name[] = "/tmp/halvane-searcher-bench-XXXXXX";
        std::string made = mkdtemp(name) ? name : "";
        for (int folder = 0; folder < kFileSearcherBenchFolders; ++folder) {
            const std::string dir = made + "/d" + std::to_string(folder / 10) + "/e" + std::to_string(folder);
            std::string parent = made + "/d" + std::to_string(folder / 10);
            mkdir(parent.c_str(), 0700);
            mkdir(dir.c_str(), 0700);
            for (int file = 0; file < kFileSearcherBenchFilesPerFolder; ++file) {
                const std::string path = dir + "/file" + std::to_string(file) + "." + kFileSearcherBenchExtensions[file % 4];
                close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
            }
        }
        static std::string removeAtExit = made;
        atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        return made;
    }();
    return root;
}

std::atomic<uint64_t> gFileSearcherBenchNftwMatches{0};

int fileSearcherBenchVisit(const char* path, const struct stat*, int type, FTW*)
{
    if (type != FTW_F && type != FTW_D) return 0;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && dot < slash)) return 0;
    if (std::strcmp(dot + 1, "png") == 0 || std::strcmp(dot + 1, "jpg") == 0) ++gFileSearcherBenchNftwMatches;
    return 0;
}

class FileSearcherBenchWaiter : public YObject {
public:
    void results(YFileSearcher*, YArray* batch) { matches += batch->count(); }
    void finished(YFileSearcher*)
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return done; });
        done = false;
    }
    uint64_t matches = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

void BM_FileSearcherTree(benchmark::State& state)
{
    const std::string& root = fileSearcherBenchTree();
    YSmartPtr<YFileSearcher> searcher = YMake<YFileSearcher>();
    YSmartPtr<FileSearcherBenchWaiter> waiter = YMake<FileSearcherBenchWaiter>();
    searcher->resultsCallbacks.addSynchronous(waiter.get(), &FileSearcherBenchWaiter::results);
    searcher->finishedCallbacks.addSynchronous(waiter.get(), &FileSearcherBenchWaiter::finished);
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    paths->addObject(YString::stringWithUTF8String(root.c_str()));
    searcher->setPaths(paths);
    searcher->addFilter(YString::stringWithUTF8String("png"));
    searcher->addFilter(YString::stringWithUTF8String("jpg"));
    searcher->setRecursive(true);
    searcher->setMaxBatchSize(1000);
    // The search's console line about its paths goes nowhere while measuring.
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        waiter->matches = 0;
        searcher->start();
        waiter->wait();
        searcher->stop();
    }
    fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    state.counters["matches"] = static_cast<double>(waiter->matches);
}
BENCHMARK(BM_FileSearcherTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileSearcherTreeNftw(benchmark::State& state)
{
    const std::string& root = fileSearcherBenchTree();
    for (auto _ : state) {
        gFileSearcherBenchNftwMatches = 0;
        nftw(root.c_str(), &fileSearcherBenchVisit, 32, FTW_PHYS);
    }
    state.counters["matches"] = static_cast<double>(gFileSearcherBenchNftwMatches.load());
}
BENCHMARK(BM_FileSearcherTreeNftw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
