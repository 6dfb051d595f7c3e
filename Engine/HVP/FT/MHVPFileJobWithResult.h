#pragma once
// An operation with a result and a display text: the closes, create directory, delete, move (and
// a transfer session's final result): (job, result, text or null).

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobWithResult : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobWithResult"

    YCallback<MHVPFileJobWithResult*, YResult, YString*> onResult;

protected:
    MHVPFileJobWithResult() = default;
    ~MHVPFileJobWithResult() = default;
};
