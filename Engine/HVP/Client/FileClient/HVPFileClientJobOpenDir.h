/*
 * Stores the normalized path for the request and reports one handle through onResult. The start
 * call submits the job, and the answer arrives in handleReply or, when it is a plain status, in
 * deliverStatus.
 */
#pragma once
// Opening a remote folder for listing (request 30, reply 31).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobOpenDir.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobOpenDir : public HVPFileClientJob, public MHVPFileJobOpenDir {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobOpenDir(int64_t jobId, HVPFileClient* client, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    YSmartPtr<YString> path_;
};
