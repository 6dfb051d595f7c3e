#pragma once
// The shares of the remote computer: (job, result, HVPFileClientShare objects in the order the
// agent sent them, or null on failure).

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobShares : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobShares"

    YCallback<MHVPFileJobShares*, YResult, YArray*> onResult;

protected:
    MHVPFileJobShares() = default;
    ~MHVPFileJobShares() = default;
};
