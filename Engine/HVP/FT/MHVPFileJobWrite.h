#pragma once
// Writing the caller's bytes to an open file: (job, result, bytes written).

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobWrite : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobWrite"

    YCallback<MHVPFileJobWrite*, YResult, uint64_t> onResult;

protected:
    MHVPFileJobWrite() = default;
    ~MHVPFileJobWrite() = default;
};
