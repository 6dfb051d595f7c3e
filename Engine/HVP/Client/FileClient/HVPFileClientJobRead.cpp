/*
 * Reads a stretch of an open remote file into memory the caller supplies. sendRequest names the
 * handle, offset and length; handleReply checks the size of the answer, copies the bytes and
 * reports how many came. A status in place of the reply is reported as a failure.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobRead.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobRead::kClassName = "HVPFileClientJobRead";

// The buffer is kept as a bare pointer, so it must stay valid, with room for length bytes, until
// the job has ended.
HVPFileClientJobRead::HVPFileClientJobRead(int64_t jobId, HVPFileClient* client, uint32_t handle, uint64_t offset, void* buffer, uint32_t length)
    : HVPFileClientJob(jobId, client), handle_(handle), offset_(offset), buffer_(buffer), length_(length)
{
}

void* HVPFileClientJobRead::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobRead>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobRead::sendRequest()
{
    HVPFileMsgReadFile request;
    request.handle = handle_;
    request.offset = offset_;
    request.length = length_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobRead::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileReadFileReply) return kYResultFail;
    HVPFileMsgReadFileReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    const YResult result = HVPFileClient::resultForWireResult(reply.result);
    // This check must come before the copy, as the length is the remote side's word: 5000 bytes
    // for a request of 4096 would run past the buffer. The listener hears the failure, while the
    // handler itself returns kYResultOK.
    if (reply.length > length_ || (reply.length > 0 && !buffer_)) {
        onResult.call(this, kYResultFail, 0);
        return kYResultOK;
    }
    // An empty reply skips memcpy, which may not be given a null buffer even for 0 bytes.
    if (reply.length > 0) std::memcpy(buffer_, reply.data, reply.length);
    onResult.call(this, result, result < 0 ? 0 : reply.length);
    return kYResultOK;
}

void HVPFileClientJobRead::deliverStatus(YResult result, YString*)
{
    onResult.call(this, result < 0 ? result : kYResultFail, 0);
}
