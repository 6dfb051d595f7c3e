#pragma once
// Counting what lies under a remote path (request 43): progress on each reply 44 without the
// final flag, the result on the final one, or a status on failure.

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobPathStats.h"
#include "RizuDuvadudova/YString.h"

class HVPFileClientJobPathStats : public HVPFileClientJob, public MHVPFileJobPathStats {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobPathStats(int64_t jobId, HVPFileClient* client, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;
    // A reply of another kind fails the channel but leaves a count in progress in the table.
    bool removedOnMismatch() const override { return false; }

private:
    YSmartPtr<YString> path_;
};
