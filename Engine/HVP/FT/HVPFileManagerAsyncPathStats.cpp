#include "Engine/HVP/FT/HVPFileManagerAsyncPathStats.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

const YClassName HVPFileManagerAsyncPathStats::kClassName = "HVPFileManagerAsyncPathStats";

HVPFileManagerAsyncPathStats::HVPFileManagerAsyncPathStats(int64_t jobId, HVPFileManagerAsync* manager,
                                                           const YString* path)
    : HVPFileManagerAsyncJob(jobId, manager), path_(const_cast<YString*>(path))
{
}

void* HVPFileManagerAsyncPathStats::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobPathStats>(this, name)) return kind;
    if (name == MHVPFTUtilsStatsProgress::kClassName)
        return const_cast<MHVPFTUtilsStatsProgress*>(static_cast<const MHVPFTUtilsStatsProgress*>(this));
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncPathStats::run()
{
    HVPFilePathStats stats;
    YSmartPtr<YString> lastPath;
    YResult result;
    {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        result = HVPFTUtils::statsForPath(path_.get(), &stats, lastPath, this);
    }
    if (isCancelled()) return;
    onResult.call(this, result, lastPath.get(), stats);
}

void HVPFileManagerAsyncPathStats::statsProgress(HVPFilePathStats stats)
{
    latest_ = stats;
    const uint64_t now = YMonotonicMicroseconds();
    if (hasReported_ && now - lastReportMicroseconds_ < kProgressIntervalMicroseconds) return;
    hasReported_ = true;
    lastReportMicroseconds_ = now;
    HVPFileManagerAsync::Relocked relocked(manager());
    if (isCancelled()) return;
    onProgress.call(this, stats);
}
