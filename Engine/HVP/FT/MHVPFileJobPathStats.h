#pragma once
// Counting what lies under a path: progress events (job, counts so far) any number of times,
// then one result (job, result, the path visited last, the counts).

#include "Engine/HVP/FT/HVPFilePathStats.h"
#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTypes.h"

class MHVPFileJobPathStats : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobPathStats"

    YCallback<MHVPFileJobPathStats*, YResult, YString*, HVPFilePathStats> onResult;
    YCallback<MHVPFileJobPathStats*, HVPFilePathStats> onProgress;

protected:
    MHVPFileJobPathStats() = default;
    ~MHVPFileJobPathStats() = default;
};
