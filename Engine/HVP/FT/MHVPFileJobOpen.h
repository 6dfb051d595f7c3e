#pragma once
// Opening a file: (job, result, handle, the file's size at open); handle 0 and size 0 on failure.

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobOpen : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobOpen"

    YCallback<MHVPFileJobOpen*, YResult, uint32_t, uint64_t> onResult;

protected:
    MHVPFileJobOpen() = default;
    ~MHVPFileJobOpen() = default;
};
