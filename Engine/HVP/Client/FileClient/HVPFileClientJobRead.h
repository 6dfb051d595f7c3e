#pragma once
// Reading from a remote file into the caller's buffer (request 12, reply 13). A reply with more
// data than asked fails the job with -1 and copies nothing.

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobRead.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobRead : public HVPFileClientJob, public MHVPFileJobRead {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobRead(int64_t jobId, HVPFileClient* client, uint32_t handle, uint64_t offset, void* buffer, uint32_t length);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    const uint32_t handle_;
    const uint64_t offset_;
    void* const buffer_;
    const uint32_t length_;
};
