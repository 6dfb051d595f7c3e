#pragma once
// Reading from an open file into the caller's buffer: (job, result, bytes read).

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobRead : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobRead"

    YCallback<MHVPFileJobRead*, YResult, uint64_t> onResult;

protected:
    MHVPFileJobRead() = default;
    ~MHVPFileJobRead() = default;
};
