#pragma once
// One asynchronous file operation. It is made unstarted; the caller attaches its handlers to the
// kind's event list(s), then starts it once. Exactly one result event follows (unless the job is
// cancelled), delivered to every handler in attachment order, on the main thread for handlers
// added without an executor.

#include "RizuDuvadudova/MObject.h"

class MHVPFileJob : public MObject {
public:
    static const YClassName kClassName; // "MHVPFileJob"

    virtual void start() = 0;

protected:
    MHVPFileJob() = default;
    ~MHVPFileJob() = default;
};

// The cast of a job class to its kind's interface and to MHVPFileJob through it (the kind face);
// null for any other name.
template <class Kind, class Job> void* HVPFileJobKindCast(const Job* job, YClassName name)
{
    const Kind* kind = static_cast<const Kind*>(job);
    if (name == Kind::kClassName) return const_cast<Kind*>(kind);
    if (name == MHVPFileJob::kClassName) return const_cast<MHVPFileJob*>(static_cast<const MHVPFileJob*>(kind));
    return nullptr;
}
