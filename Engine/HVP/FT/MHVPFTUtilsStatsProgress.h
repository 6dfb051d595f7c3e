#pragma once
// Receives the running counts of a statistics walk, on the walking thread, after every item
// that is not a folder or a link. A cancellator given to the walk is asked for it by cast.

#include "Engine/HVP/FT/HVPFilePathStats.h"
#include "RizuDuvadudova/MObject.h"

class MHVPFTUtilsStatsProgress : public MObject {
public:
    static const YClassName kClassName; // "MHVPFTUtilsStatsProgress"

    virtual void statsProgress(HVPFilePathStats stats) = 0;

protected:
    MHVPFTUtilsStatsProgress() = default;
    ~MHVPFTUtilsStatsProgress() = default;
};
