/*
 * Keeps the handle and batch size for sendRequest and reports through onResult from handleReply or
 * deliverStatus.
 */
#pragma once
// The next batch of a remote folder's entries (request 32, reply 33).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobReadDir.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobReadDir : public HVPFileClientJob, public MHVPFileJobReadDir {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobReadDir(int64_t jobId, HVPFileClient* client, uint32_t handle, uint32_t maximumCount);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    // The folder is named by this handle alone, with no path kept, so it must have been opened
    // beforehand.
    const uint32_t handle_;
    const uint32_t maximumCount_;
};
