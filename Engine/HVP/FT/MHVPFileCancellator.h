#pragma once
// Tells long-running work (a statistics walk, a transfer session) whether its job was cancelled.

#include "RizuDuvadudova/MObject.h"

class MHVPFileCancellator : public MObject {
public:
    static const YClassName kClassName; // "MHVPFileCancellator"

    // The job's cancelled flag, read under the job's lock.
    virtual bool isCancelled() = 0;

protected:
    MHVPFileCancellator() = default;
    ~MHVPFileCancellator() = default;
};
