/*
 * Opens a remote file and passes its handle and size to onResult. sendRequest sends the normalized
 * path with the access and disposition bytes, and handleReply maps the result in the reply. A bare
 * status takes the other way, through deliverStatus, and counts as a failure there.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobOpen.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobOpen::kClassName = "HVPFileClientJobOpen";

HVPFileClientJobOpen::HVPFileClientJobOpen(int64_t jobId, HVPFileClient* client, const YString* path, uint8_t access, uint8_t disposition)
    : HVPFileClientJob(jobId, client), path_(HVPFileClientJobWithStatus::normalizedPath(path)), access_(access), disposition_(disposition)
{
}

void* HVPFileClientJobOpen::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobOpen>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobOpen::sendRequest()
{
    HVPFileMsgOpenFile request;
    request.disposition = disposition_;
    request.access = access_;
    request.path = path_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobOpen::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    // A reply of the wrong kind, or one that can't be decoded, fails the handler itself and fires
    // no event.
    if (type != kHVPFileOpenFileReply) return kYResultFail;
    HVPFileMsgOpenFileReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    const YResult result = HVPFileClient::resultForWireResult(reply.result);
    // Handle and size are zeroed on a failed result, so a listener never sees values from a reply
    // that opened nothing.
    onResult.call(this, result, result < 0 ? 0 : reply.handle, result < 0 ? 0 : reply.size);
    *finished = true;
    return kYResultOK;
}

void HVPFileClientJobOpen::deliverStatus(YResult result, YString*)
{
    // A status brings no handle, so even a result of 0 or more is turned into kYResultFail.
    onResult.call(this, result < 0 ? result : kYResultFail, 0, 0);
}
