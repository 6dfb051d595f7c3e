/*
 * Writes a block of the caller's memory to an open remote file and reports how many bytes were
 * written. sendRequest checks the arguments and sends handle, offset and data in one message;
 * handleReply maps the result in the reply. A status in place of the reply is reported as a
 * failure.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWrite.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobWrite::kClassName = "HVPFileClientJobWrite";

HVPFileClientJobWrite::HVPFileClientJobWrite(int64_t jobId, HVPFileClient* client, uint32_t handle, uint64_t offset, const void* bytes, uint64_t length)
    : HVPFileClientJob(jobId, client), handle_(handle), offset_(offset), bytes_(bytes), length_(length)
{
}

void* HVPFileClientJobWrite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobWrite>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobWrite::sendRequest()
{
    // Null bytes are allowed with length 0, which sends an empty write; with a length they are
    // refused before a message is built.
    if (!bytes_ && length_ > 0) return kYResultInvalidArguments;
    HVPFileMsgWriteFile request;
    request.handle = handle_;
    request.offset = offset_;
    request.data = static_cast<const uint8_t*>(bytes_);
    request.length = length_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobWrite::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileWriteFileReply) return kYResultFail;
    HVPFileMsgWriteFileReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    const YResult result = HVPFileClient::resultForWireResult(reply.result);
    // The count comes from the reply, not from length_, so a listener can tell a short write from
    // a full one. A failed result reports 0.
    onResult.call(this, result, result < 0 ? 0 : reply.written);
    return kYResultOK;
}

void HVPFileClientJobWrite::deliverStatus(YResult result, YString*)
{
    onResult.call(this, result < 0 ? result : kYResultFail, 0);
}
