#pragma once
// Test helper: the target of the handlers a test attaches to file jobs. Each result or progress
// event is kept as it arrives, with whether it came on the main thread; a shared log names the
// handlers in the order they ran. The events are read on the main thread once waited for.

#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "Engine/HVP/FT/MHVPFileJobSession.h"
#include "Engine/HVP/FT/MHVPFileJobShares.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/RunLoopPump.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace hvpft_test {

struct JobEvent {
    std::string kind;
    YResult result = 0;
    uint64_t first = 0;  // handle, bytes, or icon cache id
    uint64_t second = 0; // size at open
    YSmartPtr<YArray> entries;
    YSmartPtr<YString> text;
    YSmartPtr<YData> data;
    HVPFilePathStats stats;
    bool onMainThread = false;
    const void* job = nullptr;
};

class HVPFileJobRecorder : public YObject {
public:
    explicit HVPFileJobRecorder(std::string name = "", std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log)
    {
    }

    void opened(MHVPFileJobOpen* job, YResult result, uint32_t handle, uint64_t size)
    {
        JobEvent e = make("open", job, result);
        e.first = handle;
        e.second = size;
        push(e);
    }
    void read(MHVPFileJobRead* job, YResult result, uint64_t count)
    {
        JobEvent e = make("read", job, result);
        e.first = count;
        push(e);
    }
    void written(MHVPFileJobWrite* job, YResult result, uint64_t count)
    {
        JobEvent e = make("write", job, result);
        e.first = count;
        push(e);
    }
    void finished(MHVPFileJobWithResult* job, YResult result, YString* text)
    {
        JobEvent e = make("result", job, result);
        e.text = text;
        push(e);
    }
    void openedDirectory(MHVPFileJobOpenDir* job, YResult result, uint32_t handle)
    {
        JobEvent e = make("openDir", job, result);
        e.first = handle;
        push(e);
    }
    void readDirectory(MHVPFileJobReadDir* job, YResult result, YArray* entries)
    {
        JobEvent e = make("readDir", job, result);
        e.entries = entries;
        push(e);
    }
    void counted(MHVPFileJobPathStats* job, YResult result, YString* lastPath, HVPFilePathStats stats)
    {
        JobEvent e = make("stats", job, result);
        e.text = lastPath;
        e.stats = stats;
        push(e);
    }
    void progressed(MHVPFileJobPathStats* job, HVPFilePathStats stats)
    {
        JobEvent e = make("progress", job, 0);
        e.stats = stats;
        push(e);
    }
    void iconed(MHVPFileJobGetIcon* job, YResult result, int64_t cacheId, YData* data, YString* path)
    {
        JobEvent e = make("icon", job, result);
        e.first = static_cast<uint64_t>(cacheId);
        e.data = data;
        e.text = path;
        push(e);
    }

    void shared(MHVPFileJobShares* job, YResult result, YArray* shares)
    {
        JobEvent e = make("shares", job, result);
        e.entries = shares;
        push(e);
    }

    // A transfer session's item: the kind in `first`, the item path in `text`.
    void item(MHVPFileJobSession* job, int32_t kind, YString* path)
    {
        JobEvent e = make("item", job, 0);
        e.first = static_cast<uint64_t>(kind);
        e.text = path;
        push(e);
    }

    // Pumps the main loop (bounded) until there are at least `count` events.
    bool waitFor(size_t count)
    {
        return halvane::test::pumpUntil([&] { return eventCount() >= count; });
    }
    // For handlers that run on another thread: waits (bounded) without the main loop.
    bool waitOffMainFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return events.size() >= count; });
    }
    size_t eventCount()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return events.size();
    }

    std::vector<JobEvent> events;

private:
    JobEvent make(const char* kind, const MObject* job, YResult result) const
    {
        JobEvent e;
        e.kind = kind;
        e.result = result;
        e.onMainThread = YThread::isMainThread();
        e.job = job ? job->object() : nullptr;
        return e;
    }
    void push(const JobEvent& e)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (log_) log_->push_back(name_);
        events.push_back(e);
        changed_.notify_all();
    }

    std::string name_;
    std::vector<std::string>* log_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace hvpft_test
