/*
 * Adds no fields to the base job, as the request needs nothing but the job id. After start has
 * submitted it, handleReply delivers the list, or deliverStatus a failure with none.
 */
#pragma once
// The shares of the remote computer (request 50; reply 51, or a status on failure).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobShares.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobShares : public HVPFileClientJob, public MHVPFileJobShares {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobShares(int64_t jobId, HVPFileClient* client);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;
};
