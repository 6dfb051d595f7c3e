#pragma once
// Opening a folder for listing: (job, result, handle); handle 0 on failure.

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobOpenDir : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobOpenDir"

    YCallback<MHVPFileJobOpenDir*, YResult, uint32_t> onResult;

protected:
    MHVPFileJobOpenDir() = default;
    ~MHVPFileJobOpenDir() = default;
};
