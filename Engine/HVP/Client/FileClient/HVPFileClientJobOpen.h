/*
 * Keeps what the open request needs until submit leads to sendRequest, and reports through
 * onResult from either handleReply or deliverStatus.
 */
#pragma once
// Opening a file on the remote computer (request 10, reply 11).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobOpen.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobOpen : public HVPFileClientJob, public MHVPFileJobOpen {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobOpen(int64_t jobId, HVPFileClient* client, const YString* path, uint8_t access, uint8_t disposition);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    YSmartPtr<YString> path_;
    // Both bytes are copied into the request as given; this class neither checks nor interprets
    // their values.
    const uint8_t access_;
    const uint8_t disposition_;
};
