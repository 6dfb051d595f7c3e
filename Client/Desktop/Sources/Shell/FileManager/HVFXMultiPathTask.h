#pragma once
// The common part of the tasks that run one job per path, all at once: the record of pending
// jobs ({"job", "path"} in path order), the count still to come and the status text with it.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"

class HVFXMultiPathTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The share of paths whose result came; -1 without paths.
    float progress() const override;

    YSmartPtr<YArray> paths;
    YSmartPtr<YMutableArray> pendingJobs = YMutableArray::array();
    uint64_t remainingCount = 0;

protected:
    HVFXMultiPathTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YArray* itemPaths);

    YSmartPtr<YString> runningString() const override;
    void cancelJobs() override;
    void addPendingJob(MHVPFileJob* job, const YString* path);
    // The path of the pending job, or null once the record is gone (after a cancel).
    YSmartPtr<YString> pathOfJob(const MHVPFileJob* job) const;
    // Counts one result; true when it was the last.
    bool countResult();
    const YString* pathAt(uint64_t index) const;
};
