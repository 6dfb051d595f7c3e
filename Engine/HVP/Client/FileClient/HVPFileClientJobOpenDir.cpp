/*
 * Opens a remote folder and passes the handle for listing it to onResult. sendRequest sends the
 * normalized path; handleReply maps the result in the reply and delivers the handle. A status in
 * place of the reply goes through deliverStatus as a failure.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobOpenDir.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobOpenDir::kClassName = "HVPFileClientJobOpenDir";

HVPFileClientJobOpenDir::HVPFileClientJobOpenDir(int64_t jobId, HVPFileClient* client, const YString* path)
    : HVPFileClientJob(jobId, client), path_(HVPFileClientJobWithStatus::normalizedPath(path))
{
}

void* HVPFileClientJobOpenDir::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobOpenDir>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobOpenDir::sendRequest()
{
    HVPFileMsgOpenDirectory request;
    request.path = path_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobOpenDir::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileOpenDirectoryReply) return kYResultFail;
    HVPFileMsgOpenDirectoryReply reply;
    // Decoding comes before finished is set, so a broken reply doesn't mark the job as done.
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    const YResult result = HVPFileClient::resultForWireResult(reply.result);
    // The handle counts only with a result of 0 or more; otherwise the listener gets 0.
    onResult.call(this, result, result < 0 ? 0 : reply.handle);
    return kYResultOK;
}

void HVPFileClientJobOpenDir::deliverStatus(YResult result, YString*)
{
    // With no handle to give, a successful status is reported as kYResultFail.
    onResult.call(this, result < 0 ? result : kYResultFail, 0);
}
