#pragma once
// The common part of the jobs the agent answers with a status alone (the closes, create, delete,
// move): the result event carries the mapped result and the status's second text.

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobWithResult.h"

class HVPFileClientJobWithStatus : public HVPFileClientJob, public MHVPFileJobWithResult {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    // No reply but the status answers these jobs.
    YResult handleReply(uint8_t, YReadByteBuffer*, bool*) override { return kYResultFail; }
    void deliverStatus(YResult result, YString* text) override { onResult.call(this, result, text); }

    // A path rebuilt from its components: each run of "/" one "/", no trailing "/", a leading one
    // kept.
    static YSmartPtr<YString> normalizedPath(const YString* path);

protected:
    HVPFileClientJobWithStatus(int64_t jobId, HVPFileClient* client) : HVPFileClientJob(jobId, client) {}
};
