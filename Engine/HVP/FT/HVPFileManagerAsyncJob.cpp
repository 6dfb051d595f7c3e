#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"

#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

#include <mutex>

const YClassName HVPFileManagerAsyncJob::kClassName = "HVPFileManagerAsyncJob";

HVPFileManagerAsyncJob::HVPFileManagerAsyncJob(int64_t jobId, HVPFileManagerAsync* manager)
    : jobId_(jobId), manager_(manager)
{
}

HVPFileManagerAsyncJob::~HVPFileManagerAsyncJob() = default;

void* HVPFileManagerAsyncJob::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVPFileCancellator::kClassName)
        return const_cast<MHVPFileCancellator*>(static_cast<const MHVPFileCancellator*>(this));
    return YObject::cast(name);
}

bool HVPFileManagerAsyncJob::isCancelled()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return cancelled_;
}

void HVPFileManagerAsyncJob::markCancelled()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    cancelled_ = true;
}

void HVPFileManagerAsyncJob::submit()
{
    manager_->submitJob(this);
}
