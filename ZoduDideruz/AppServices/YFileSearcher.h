#pragma once
// Walks folders on a thread of its own and reports, in batches, every file whose extension is
// one of the filters (compared exactly, case included). Folders named "*.app" are reported like
// files when they match but never entered. Each folder is entered once, however many links lead
// to it, so a link to a parent folder or two folders linking to each other end the walk instead
// of growing it. Batches go out when the maximum batch size is reached, when more than the
// result interval has passed after a folder (measured on the monotonic clock seam), and at the
// end. The settings are read once when the thread starts.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"

#include <mutex>

class YFileSearcher : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kMinimumResultInterval = 0.5;

    YFileSearcher();
    ~YFileSearcher() override;
    void* cast(YClassName name) const override;

    // Starts a search thread ("YFileSearcherThread"); a second start while one runs is logged
    // and ignored.
    void start();
    // Cancels the search and waits for its thread (from a handler on that thread: cancels only).
    void stop();
    bool isSearching() const;

    // Seconds; below 0.5 becomes 0.5.
    void setResultInterval(double seconds);
    double resultInterval() const;
    void setPaths(const YArray* paths);
    YSmartPtr<YArray> paths() const;
    void setFilters(const YArray* filters);
    void addFilter(const YString* extension);
    YSmartPtr<YArray> filters() const;
    void setRecursive(bool recursive);
    bool isRecursive() const;
    // 0: no limit.
    void setMaxBatchSize(uint64_t count);
    uint64_t maxBatchSize() const;

    // Called with the searcher (and a batch of paths) from the search thread; methods added
    // without an executor run on the main thread. Add them before start.
    YCallback<YFileSearcher*> startedCallbacks;
    YCallback<YFileSearcher*> finishedCallbacks;
    YCallback<YFileSearcher*, YArray*> resultsCallbacks;

private:
    struct Settings;

    void searchThreadMain();
    void searchPath(const YString* path, const Settings& settings, uint64_t* lastBatch);
    void walkFolder(const YString* root, const Settings& settings, uint64_t* lastBatch);
    void addResult(const YString* path, const Settings& settings, uint64_t* lastBatch);
    // The caller holds the mutex.
    void deliverBatch(uint64_t* lastBatch);
    void stopThread(std::unique_lock<YMutexInline>& lock);

    mutable YMutexInline mutex_;
    bool running_ = false;
    bool recursive_ = false;
    uint64_t maxBatchSize_ = 0;
    YSmartPtr<YArray> paths_;
    YSmartPtr<YMutableArray> filters_ = YMutableArray::array();
    YSmartPtr<YMutableArray> results_ = YMutableArray::array();
    double resultInterval_ = 1.0;
    YSmartPtr<YThread> thread_;
};
