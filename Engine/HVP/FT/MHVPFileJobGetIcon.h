#pragma once
// The icon of a path: (job, result, icon cache id, PNG data or null, path). The same image always
// comes with the same cache id.

#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class MHVPFileJobGetIcon : public MHVPFileJob {
public:
    static const YClassName kClassName; // "MHVPFileJobGetIcon"

    YCallback<MHVPFileJobGetIcon*, YResult, int64_t, YData*, YString*> onResult;

protected:
    MHVPFileJobGetIcon() = default;
    ~MHVPFileJobGetIcon() = default;
};
