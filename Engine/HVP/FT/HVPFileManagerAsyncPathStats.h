#pragma once
// Counts what lies under a path on the worker. It receives the walk's running counts and fires
// its progress event at once for the first of them, then only when 2 seconds of the monotonic
// clock have passed since it last fired; the result follows the walk, not throttled.

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFTUtilsStatsProgress.h"
#include "Engine/HVP/FT/MHVPFileJobPathStats.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncPathStats : public HVPFileManagerAsyncJob,
                                     public MHVPFileJobPathStats,
                                     public MHVPFTUtilsStatsProgress {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kProgressIntervalMicroseconds = 2000000;

    HVPFileManagerAsyncPathStats(int64_t jobId, HVPFileManagerAsync* manager, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;
    void statsProgress(HVPFilePathStats stats) override;

private:
    YSmartPtr<YString> path_;
    HVPFilePathStats latest_;
    bool hasReported_ = false;
    uint64_t lastReportMicroseconds_ = 0;
};
