/*
 * Asks the remote computer for its shares and passes the list to onResult. The request has no
 * fields, so the job keeps no data of its own; a status in place of the reply is reported as a
 * failure.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobShares.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobShares::kClassName = "HVPFileClientJobShares";

HVPFileClientJobShares::HVPFileClientJobShares(int64_t jobId, HVPFileClient* client) : HVPFileClientJob(jobId, client) {}

void* HVPFileClientJobShares::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobShares>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobShares::sendRequest()
{
    return client()->send(jobId(), HVPFileMsgGetShares());
}

YResult HVPFileClientJobShares::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileGetSharesReply) return kYResultFail;
    HVPFileMsgGetSharesReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    // The reply owns the list and goes away on return, so a listener must take a reference to keep
    // it.
    onResult.call(this, kYResultOK, reply.shares.get());
    return kYResultOK;
}

void HVPFileClientJobShares::deliverStatus(YResult result, YString*)
{
    // Without a list there is no success to report, hence kYResultFail for a result of 0 or more.
    onResult.call(this, result < 0 ? result : kYResultFail, nullptr);
}
