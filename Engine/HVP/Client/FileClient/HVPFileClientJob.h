#pragma once
// The common part of every job of the HVP file client: its id (from the client's counter), the
// client (retained) and its cancelled flag under a lock of its own. Each kind sends its request
// when started and turns the agent's answer into its result event.

#include "Engine/HVP/FT/MHVPFileCancellator.h"
#include "Engine/HVP/FT/MHVPFileJob.h"
#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClient;

class HVPFileClientJob : public YObject, public MHVPFileCancellator {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    ~HVPFileClientJob() override;
    void* cast(YClassName name) const override;

    bool isCancelled() override;
    void markCancelled();
    int64_t jobId() const { return jobId_; }
    HVPFileClient* client() const { return client_.get(); }

    // Under the client's mutex: sends the job's request.
    virtual YResult sendRequest() = 0;
    // Under the client's mutex: a reply of the given type for this job. -1 when the type is not
    // the kind's reply; `finished` tells whether the job has had its last answer.
    virtual YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) = 0;
    // A status answering the job, its result mapped: the kind's result event.
    virtual void deliverStatus(YResult result, YString* text) = 0;
    // Whether a reply of another kind removes the job before the channel is failed.
    virtual bool removedOnMismatch() const { return true; }

protected:
    HVPFileClientJob(int64_t jobId, HVPFileClient* client);
    // Registers the job with its client and sends its request (the start of every kind).
    void submit();
    // The job's own lock, for the fields of a kind.
    YMutexInline& jobMutex() { return mutex_; }

private:
    const int64_t jobId_;
    YSmartPtr<HVPFileClient> client_;
    YMutexInline mutex_;
    bool cancelled_ = false;
};
