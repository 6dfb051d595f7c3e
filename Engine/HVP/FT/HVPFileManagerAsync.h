#pragma once
// The file operation set on the local disk. Every started job runs on one worker thread
// ("HVPFileManagerAsync", made by the first start), one at a time, in start order; results are
// posted to the main thread. Opening, reading, writing, deleting, opening a folder, counting and
// icon extraction run with the manager's mutex released; the other steps under it.
//
// The owner calls stop before letting the manager go: it cancels and joins the worker; jobs
// still queued then, and jobs started later, never run, report nothing and are let go (a queued
// job holds its manager, so keeping them would keep the manager alive for good).

#include "Engine/HVP/FT/HVPFileManagerAsyncHandle.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <deque>
#include <vector>

class YFileIconExtractor;
class YThread;

class HVPFileManagerAsync : public YObject, public MHVPFileAsync {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr double kIconSide = 32;

    explicit HVPFileManagerAsync(YFileManager* files);
    ~HVPFileManagerAsync() override;
    void* cast(YClassName name) const override;

    YSmartPtr<MHVPFileJobOpen> openFile(const YString* path, uint8_t access, uint8_t disposition) override;
    YSmartPtr<MHVPFileJobRead> readFile(uint32_t handle, uint64_t offset, void* buffer, uint32_t length) override;
    YSmartPtr<MHVPFileJobWrite> writeFile(uint32_t handle, uint64_t offset, const void* bytes,
                                          uint64_t length) override;
    YSmartPtr<MHVPFileJobWithResult> closeFile(uint32_t handle) override;
    YSmartPtr<MHVPFileJobOpenDir> openDirectory(const YString* path) override;
    YSmartPtr<MHVPFileJobReadDir> readDirectory(uint32_t handle, uint32_t maximumCount) override;
    YSmartPtr<MHVPFileJobWithResult> closeDirectory(uint32_t handle) override;
    YSmartPtr<MHVPFileJobWithResult> createDirectory(const YString* path, bool withIntermediates) override;
    YSmartPtr<MHVPFileJobWithResult> deleteItem(const YString* path) override;
    YSmartPtr<MHVPFileJobWithResult> moveItem(const YString* source, const YString* destination) override;
    YSmartPtr<MHVPFileJobPathStats> pathStats(const YString* path) override;
    YSmartPtr<MHVPFileJobGetIcon> getIcon(const YString* path) override;
    void cancelJob(MObject* job) override;

    // Queues a started job, making and starting the worker when there is none.
    void submitJob(HVPFileManagerAsyncJob* job);
    void stop();

    // For the jobs, on the worker with the mutex held ------------------------------------------

    YFileManager* fileManager() const { return files_.get(); }
    // Enters an opened file or folder under the next handle id, which it returns.
    uint32_t addFileHandle(YFileHandle* file);
    uint32_t addDirectoryHandle(YDirectoryEnumerator* enumerator, const YString* path);
    // The first record with the id, or null.
    YSmartPtr<HVPFileManagerAsyncHandle> handleWithId(uint32_t handleId) const;
    // The open file of the handle; null for an unknown handle or one of a folder.
    YSmartPtr<YFileHandle> fileHandleWithId(uint32_t handleId) const;
    void removeHandle(uint32_t handleId);
    // Made on first use, at 32 by 32; null when none is registered.
    YFileIconExtractor* iconExtractor();

    // Releases the manager's mutex for the life of the object (the worker holds it once).
    class Unlocked {
    public:
        explicit Unlocked(HVPFileManagerAsync* manager) : manager_(manager) { manager_->mutex_.unlock(); }
        ~Unlocked() { manager_->mutex_.lock(); }
        Unlocked(const Unlocked&) = delete;
        Unlocked& operator=(const Unlocked&) = delete;

    private:
        HVPFileManagerAsync* manager_;
    };

    // Takes the manager's mutex again for the life of the object, inside an Unlocked stretch: a
    // job reporting from there checks its cancellation and calls its handlers as one step against
    // cancelJob, so no handler runs for a job cancelled (and perhaps let go of) meanwhile.
    class Relocked {
    public:
        explicit Relocked(HVPFileManagerAsync* manager) : manager_(manager) { manager_->mutex_.lock(); }
        ~Relocked() { manager_->mutex_.unlock(); }
        Relocked(const Relocked&) = delete;
        Relocked& operator=(const Relocked&) = delete;

    private:
        HVPFileManagerAsync* manager_;
    };

private:
    void workerLoop();
    bool workerCancelled() const;
    int64_t nextJobId();

    YSmartPtr<YFileManager> files_;
    mutable YMutexInline mutex_;
    YConditionInline condition_;
    std::deque<YSmartPtr<HVPFileManagerAsyncJob>> queue_;
    YSmartPtr<YThread> worker_;
    bool stopped_ = false;
    int64_t nextJobId_ = 1;
    uint32_t nextHandleId_ = 1;
    std::vector<YSmartPtr<HVPFileManagerAsyncHandle>> handles_;
    YSmartPtr<YFileIconExtractor> iconExtractor_;
};
