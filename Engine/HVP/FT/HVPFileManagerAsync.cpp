#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

#include "Engine/HVP/FT/HVPFileManagerAsyncGetIcon.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncOp.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncOpen.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncOpenDir.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncPathStats.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncRead.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncReadDir.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncWrite.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

#include <mutex>

const YClassName HVPFileManagerAsync::kClassName = "HVPFileManagerAsync";

namespace {

const char* const kHVPFileManagerAsyncTag = "HVPFileManagerAsync";

} // namespace

HVPFileManagerAsync::HVPFileManagerAsync(YFileManager* files) : files_(files) {}

HVPFileManagerAsync::~HVPFileManagerAsync()
{
    // An owner that forgot stop: the worker must not outlive the manager it runs on.
    if (worker_ && YThread::currentThread().get() != worker_.get()) stop();
}

void* HVPFileManagerAsync::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVPFileAsync::kClassName) return const_cast<MHVPFileAsync*>(static_cast<const MHVPFileAsync*>(this));
    return YObject::cast(name);
}

int64_t HVPFileManagerAsync::nextJobId()
{
    return nextJobId_++;
}

YSmartPtr<MHVPFileJobOpen> HVPFileManagerAsync::openFile(const YString* path, uint8_t access, uint8_t disposition)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOpen>(nextJobId(), this, path, access, disposition);
}

YSmartPtr<MHVPFileJobRead> HVPFileManagerAsync::readFile(uint32_t handle, uint64_t offset, void* buffer,
                                                         uint32_t length)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncRead>(nextJobId(), this, handle, offset, buffer, length);
}

YSmartPtr<MHVPFileJobWrite> HVPFileManagerAsync::writeFile(uint32_t handle, uint64_t offset, const void* bytes,
                                                           uint64_t length)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncWrite>(nextJobId(), this, handle, offset, bytes, length);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileManagerAsync::closeFile(uint32_t handle)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOp>(nextJobId(), this, HVPFileManagerAsyncOp::kCloseFile, handle, nullptr, false,
                                        nullptr);
}

YSmartPtr<MHVPFileJobOpenDir> HVPFileManagerAsync::openDirectory(const YString* path)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOpenDir>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobReadDir> HVPFileManagerAsync::readDirectory(uint32_t handle, uint32_t maximumCount)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncReadDir>(nextJobId(), this, handle, maximumCount);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileManagerAsync::closeDirectory(uint32_t handle)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOp>(nextJobId(), this, HVPFileManagerAsyncOp::kCloseDirectory, handle, nullptr,
                                        false, nullptr);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileManagerAsync::createDirectory(const YString* path, bool withIntermediates)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOp>(nextJobId(), this, HVPFileManagerAsyncOp::kCreateDirectory, 0, path,
                                        withIntermediates, nullptr);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileManagerAsync::deleteItem(const YString* path)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOp>(nextJobId(), this, HVPFileManagerAsyncOp::kDelete, 0, path, false, nullptr);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileManagerAsync::moveItem(const YString* source, const YString* destination)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncOp>(nextJobId(), this, HVPFileManagerAsyncOp::kMove, 0, source, false,
                                        destination);
}

YSmartPtr<MHVPFileJobPathStats> HVPFileManagerAsync::pathStats(const YString* path)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncPathStats>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobGetIcon> HVPFileManagerAsync::getIcon(const YString* path)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return YMake<HVPFileManagerAsyncGetIcon>(nextJobId(), this, path);
}

void HVPFileManagerAsync::cancelJob(MObject* job)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    auto* ours = job ? static_cast<HVPFileManagerAsyncJob*>(job->cast(HVPFileManagerAsyncJob::kClassName)) : nullptr;
    if (!ours || ours->manager() != this) {
        YLog(kHVPFileManagerAsyncTag, this, kYLogLevelDebug, "Job %p not found to cancel", static_cast<void*>(job));
        return;
    }
    ours->markCancelled();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->get() == ours) {
            queue_.erase(it);
            break;
        }
    }
}

void HVPFileManagerAsync::submitJob(HVPFileManagerAsyncJob* job)
{
    if (!job) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    if (stopped_) {
        YLog(kHVPFileManagerAsyncTag, this, kYLogLevelDebug, "stopped: job %lld not run", (long long)job->jobId());
        return;
    }
    queue_.push_back(YSmartPtr<HVPFileManagerAsyncJob>(job));
    if (!worker_) {
        worker_ = YThread::threadWithTarget(YMakeSelector(this, &HVPFileManagerAsync::workerLoop).get(),
                                            "HVPFileManagerAsync");
        if (!worker_ || worker_->start() < 0)
            YLog(kHVPFileManagerAsyncTag, this, kYLogLevelWarn, "the worker thread could not be started");
    }
    condition_.broadcast();
}

void HVPFileManagerAsync::stop()
{
    YSmartPtr<YThread> worker;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        stopped_ = true;
        worker = worker_;
        if (worker) worker->cancel();
        condition_.broadcast();
    }
    if (worker && YThread::currentThread().get() != worker.get()) worker->join();
    std::deque<YSmartPtr<HVPFileManagerAsyncJob>> dropped;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        dropped.swap(queue_);
    }
}

bool HVPFileManagerAsync::workerCancelled() const
{
    return worker_ && worker_->isCancelled();
}

void HVPFileManagerAsync::workerLoop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!workerCancelled()) {
        while (!queue_.empty() && !workerCancelled()) {
            YSmartPtr<HVPFileManagerAsyncJob> job = queue_.front();
            queue_.pop_front();
            job->run();
        }
        if (workerCancelled()) break;
        condition_.wait(&mutex_, -1);
    }
}

uint32_t HVPFileManagerAsync::addFileHandle(YFileHandle* file)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    const uint32_t handleId = nextHandleId_++;
    handles_.push_back(YMake<HVPFileManagerAsyncHandle>(handleId, file));
    return handleId;
}

uint32_t HVPFileManagerAsync::addDirectoryHandle(YDirectoryEnumerator* enumerator, const YString* path)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    const uint32_t handleId = nextHandleId_++;
    handles_.push_back(YMake<HVPFileManagerAsyncHandle>(handleId, enumerator, path));
    return handleId;
}

YSmartPtr<HVPFileManagerAsyncHandle> HVPFileManagerAsync::handleWithId(uint32_t handleId) const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    for (const auto& handle : handles_)
        if (handle->handleId() == handleId) return handle;
    return nullptr;
}

YSmartPtr<YFileHandle> HVPFileManagerAsync::fileHandleWithId(uint32_t handleId) const
{
    YSmartPtr<HVPFileManagerAsyncHandle> handle = handleWithId(handleId);
    return handle ? handle->fileHandle() : nullptr;
}

void HVPFileManagerAsync::removeHandle(uint32_t handleId)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    for (auto it = handles_.begin(); it != handles_.end(); ++it) {
        if ((*it)->handleId() == handleId) {
            handles_.erase(it);
            return;
        }
    }
}

YFileIconExtractor* HVPFileManagerAsync::iconExtractor()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!iconExtractor_) {
        iconExtractor_ = YCast<YFileIconExtractor>(
            YClassFactory::sharedFactory()->createInstance(true, YFileIconExtractor::kClassName).get());
        if (iconExtractor_) iconExtractor_->setIconSize(kIconSide, kIconSide);
    }
    return iconExtractor_.get();
}
