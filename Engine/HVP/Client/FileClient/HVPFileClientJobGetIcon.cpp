/*
 * Asks the remote side for a path's icon and hands the answer to onResult. sendRequest puts the
 * normalized path on the channel under the job's id. The answer comes back either through
 * handleReply, with icon bytes and a cache id, or through deliverStatus, with a result and a text.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobGetIcon.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YData.h"

#include <cstring>

const YClassName HVPFileClientJobGetIcon::kClassName = "HVPFileClientJobGetIcon";

HVPFileClientJobGetIcon::HVPFileClientJobGetIcon(int64_t jobId, HVPFileClient* client, const YString* path)
    : HVPFileClientJob(jobId, client), path_(HVPFileClientJobWithStatus::normalizedPath(path))
{
}

void* HVPFileClientJobGetIcon::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobGetIcon>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobGetIcon::sendRequest()
{
    HVPFileMsgGetIcon request;
    request.path = path_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobGetIcon::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFileGetIconReply) return kYResultFail;
    HVPFileMsgGetIconReply reply;
    // A reply that can't be decoded returns here, before finished is set and before the listener
    // hears of it.
    if (YResult r = reply.decode(reader); r < 0) return r;
    *finished = true;
    YSmartPtr<YData> data = reply.hasData ? YData::dataWithBytes(reply.data, reply.length) : nullptr;
    // Absent parts don't make the reply a failure: without icon bytes data is null, and without a
    // cache id the listener gets -1, where deliverStatus passes 0.
    const int64_t cacheId = reply.hasCacheId ? static_cast<int64_t>(reply.cacheId) : -1;
    onResult.call(this, kYResultOK, cacheId, data.get(), nullptr);
    return kYResultOK;
}

void HVPFileClientJobGetIcon::deliverStatus(YResult result, YString* text)
{
    onResult.call(this, result, 0, nullptr, text);
}
