/*
 * Joins the shared job machinery to the icon interface: start submits the job, sendRequest sends
 * the stored path, and handleReply or deliverStatus fires onResult with the outcome, depending on
 * which kind of message answers.
 */
#pragma once
// The icon of a remote path (request 19; reply 20, or a status on failure).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/FT/MHVPFileJobGetIcon.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobGetIcon : public HVPFileClientJob, public MHVPFileJobGetIcon {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileClientJobGetIcon(int64_t jobId, HVPFileClient* client, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    YResult sendRequest() override;
    YResult handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished) override;
    void deliverStatus(YResult result, YString* text) override;

private:
    YSmartPtr<YString> path_;
};
