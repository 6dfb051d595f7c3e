/*
 * Keeps the target and the source memory of one write until sendRequest runs, and reports through
 * onResult from handleReply or deliverStatus.
 */
#pragma once
// Writing the caller's bytes to a remote file (request 14, reply 15).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobWrite.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobWrite : public HVPFileClientJob, public MHVPFileJobWrite {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobWrite(int64_t jobId, HVPFileClient* client, uint32_t handle, uint64_t offset, const void* bytes, uint64_t length);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    const uint32_t handle_;
    const uint64_t offset_;
    // The constructor stores the pointer without copying the bytes, so the caller must keep them
    // alive and unchanged at least until the request is sent.
    const void* const bytes_;
    const uint64_t length_;
};
