// The local asynchronous file manager listing a folder of 10,000 files: openDirectory, then
// readDirectory in batches of 1,000 until the end, closeDirectory, every result pumped on the
// main loop, against a plain opendir, readdir and lstat loop over the same folder in the same
// program. The job model's posting and the entries' objects should cost at most three times the
// plain loop (0.3 at the least).

#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/RunLoopPump.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Ten full batches at the 1,000 entries per read used below.
constexpr int kListingBenchEntries = 10000;

// Made once, removed at exit.
const std::string& listingBenchFolder()
{
    static const std::string root = [] {
        // A writable array, since mkdtemp replaces the X characters in place.
        char name[] = "/tmp/halvane-listing-bench-XXXXXX";
        std::string made = mkdtemp(name) ? name : "";
        // The files stay empty. Each descriptor is closed at once, as 10,000 open ones could
        // exceed the process limit.
        for (int i = 0; i < kListingBenchEntries; ++i)
            close(open((made + "/entry" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600));
        // The handler given to atexit cannot capture, so it needs a static. This one is built
        // before the handler is registered and is therefore destroyed only after the handler has
        // run.
        static std::string removeAtExit = made;
        atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        return made;
    }();
    return root;
}

class ListingBenchReceiver : public YObject {
public:
    void opened(MHVPFileJobOpenDir*, YResult result, uint32_t newHandle)
    {
        handle = result == 0 ? newHandle : 0;
        done = true;
    }
    void batch(MHVPFileJobReadDir*, YResult batchResult, YArray* entries)
    {
        result = batchResult;
        // `entries` may be null. Entries that come together with a non-zero result are still
        // counted.
        if (entries) count += entries->count();
        done = true;
    }
    void closed(MHVPFileJobWithResult*, YResult, YString*) { done = true; }

    uint32_t handle = 0;
    YResult result = 0;
    uint64_t count = 0;
    bool done = false;
};

template <class Job> void runJob(Job* job, ListingBenchReceiver* receiver)
{
    // Cleared before start(), or the flag left by the previous job would end the pumping at once.
    // Callers attach their handler first, since only the handler sets it again.
    receiver->done = false;
    job->start();
    halvane::test::pumpUntil([&] { return receiver->done; });
}

void BM_FileManagerAsyncListing(benchmark::State& state)
{
    YSmartPtr<YString> folder = YString::stringWithUTF8String(listingBenchFolder().c_str());
    YSmartPtr<HVPFileManagerAsync> manager = YMake<HVPFileManagerAsync>(YFileManager::defaultManager().get());
    YSmartPtr<ListingBenchReceiver> receiver = YMake<ListingBenchReceiver>();
    for (auto _ : state) {
        // Reset per pass, so the counter reported at the end is one listing's 10,000 and not a sum
        // over the passes.
        receiver->count = 0;
        YSmartPtr<MHVPFileJobOpenDir> open = manager->openDirectory(folder.get());
        open->onResult.add(receiver.get(), &ListingBenchReceiver::opened);
        runJob(open.get(), receiver.get());
        // The read must come before the test: `result` still holds the code that ended the
        // previous pass, and a loop testing first would read nothing from the second pass on.
        do {
            YSmartPtr<MHVPFileJobReadDir> read = manager->readDirectory(receiver->handle, 1000);
            read->onResult.add(receiver.get(), &ListingBenchReceiver::batch);
            runJob(read.get(), receiver.get());
        } while (receiver->result == 0);
        YSmartPtr<MHVPFileJobWithResult> close = manager->closeDirectory(receiver->handle);
        close->onResult.add(receiver.get(), &ListingBenchReceiver::closed);
        runJob(close.get(), receiver.get());
    }
    manager->stop();
    state.counters["entries"] = static_cast<double>(receiver->count);
}
// Real time, so that what the main thread spends waiting for results counts as well.
BENCHMARK(BM_FileManagerAsyncListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileManagerAsyncListingReaddir(benchmark::State& state)
{
    const std::string& folder = listingBenchFolder();
    uint64_t count = 0;
    for (auto _ : state) {
        count = 0;
        DIR* dir = opendir(folder.c_str());
        while (dirent* entry = readdir(dir)) {
            // readdir also returns these two; skipping them keeps the count at 10,000.
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            struct stat info {};
            // d_name is a bare name, so the folder goes in front. The call is needed because
            // readdir gives no size, and DoNotOptimize keeps its result in use.
            lstat((folder + "/" + entry->d_name).c_str(), &info);
            benchmark::DoNotOptimize(info.st_size);
            ++count;
        }
        closedir(dir);
    }
    state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(BM_FileManagerAsyncListingReaddir)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
