#pragma once
// One batch of a folder listing: (job, result, entries). A batch holds 1 to the maximum entries
// with 0; the first call that finds nothing left gives -103 "EOF" with an empty array.

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobReadDir : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobReadDir"

    YCallback<MHVPFileJobReadDir*, YResult, YArray*> onResult;

protected:
    MHVPFileJobReadDir() = default;
    ~MHVPFileJobReadDir() = default;
};
