/*
 * Holds what the job kinds share: submit hands the job to the client, which registers it and calls
 * back sendRequest, while the cancelled flag has its own lock, so checking it does not need the
 * client's mutex.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

#include <mutex>

const YClassName HVPFileClientJob::kClassName = "HVPFileClientJob";

HVPFileClientJob::HVPFileClientJob(int64_t jobId, HVPFileClient* client) : jobId_(jobId), client_(client) {}

HVPFileClientJob::~HVPFileClientJob() = default;

void* HVPFileClientJob::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface base can lie at another address than the object, so the pointer is converted
    // before it becomes void*.
    if (name == MHVPFileCancellator::kClassName)
        return const_cast<MHVPFileCancellator*>(static_cast<const MHVPFileCancellator*>(this));
    return YObject::cast(name);
}

bool HVPFileClientJob::isCancelled()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return cancelled_;
}

void HVPFileClientJob::markCancelled()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    cancelled_ = true;
}

void HVPFileClientJob::submit()
{
    client_->startJob(this);
}
