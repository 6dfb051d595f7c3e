#pragma once
// The work object of a worker-pool unit: its step is called again and again until it reports
// that it is finished. willRunStep and didRunStep bracket every step on the same thread.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

// What runStep answers.
inline constexpr int32_t kYThreadWorkerStepAgain = 0;    // run the next step at once
inline constexpr int32_t kYThreadWorkerStepYield = 1;    // any value but 0 and 2: end this turn
inline constexpr int32_t kYThreadWorkerStepFinished = 2; // the unit is done

class MThreadWorkerTarget : public MObject {
public:
    static const YClassName kClassName; // "MThreadWorkerTarget"

    virtual void willRunStep() = 0;
    virtual void didRunStep() = 0;
    virtual int32_t runStep() = 0;

protected:
    MThreadWorkerTarget() = default;
    ~MThreadWorkerTarget() = default;
};
