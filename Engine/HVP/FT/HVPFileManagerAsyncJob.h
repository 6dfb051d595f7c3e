#pragma once
// The common part of every job of the local file manager: its id, the manager that made it
// (retained) and its cancelled flag under a lock of its own. Each kind adds its job interface
// and runs its operation on the manager's worker.

#include "Engine/HVP/FT/MHVPFileCancellator.h"
#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVPFileManagerAsync;

class HVPFileManagerAsyncJob : public YObject, public MHVPFileCancellator {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    ~HVPFileManagerAsyncJob() override;
    void* cast(YClassName name) const override;

    bool isCancelled() override;
    void markCancelled();
    int64_t jobId() const { return jobId_; }
    HVPFileManagerAsync* manager() const { return manager_.get(); }

    // On the worker, with the manager's mutex held: runs the operation and fires the result.
    virtual void run() = 0;

protected:
    HVPFileManagerAsyncJob(int64_t jobId, HVPFileManagerAsync* manager);
    // Queues the job with its manager (the start of every kind).
    void submit();

private:
    const int64_t jobId_;
    YSmartPtr<HVPFileManagerAsync> manager_;
    YMutexInline mutex_;
    bool cancelled_ = false;
};
