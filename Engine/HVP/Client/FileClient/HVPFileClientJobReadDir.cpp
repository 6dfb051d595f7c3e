/*
 * Fetches a batch of entries from an open remote folder. sendRequest sends the handle and the
 * maximum count; handleReply passes the mapped result and the decoded entries to onResult. Each
 * job makes one request, so a longer listing takes further jobs with the same handle.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobReadDir.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobReadDir::kClassName = "HVPFileClientJobReadDir";

HVPFileClientJobReadDir::HVPFileClientJobReadDir(int64_t jobId, HVPFileClient* client, uint32_t handle, uint32_t maximumCount)
    : HVPFileClientJob(jobId, client), handle_(handle), maximumCount_(maximumCount)
{
}

void* HVPFileClientJobReadDir::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobReadDir>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobReadDir::sendRequest()
{
    HVPFileMsgReadDirectory request;
    request.handle = handle_;
    request.maximum = maximumCount_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobReadDir::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileReadDirectoryReply) return kYResultFail;
    HVPFileMsgReadDirectoryReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    // The entries belong to the local reply, so a listener that wants them after the call must
    // take its own reference.
    onResult.call(this, HVPFileClient::resultForWireResult(reply.result), reply.entries.get());
    return kYResultOK;
}

void HVPFileClientJobReadDir::deliverStatus(YResult result, YString*)
{
    // A status brings no entries; a result of 0 or more is reported as kYResultFail, so it can't
    // pass for an empty folder.
    onResult.call(this, result < 0 ? result : kYResultFail, nullptr);
}
