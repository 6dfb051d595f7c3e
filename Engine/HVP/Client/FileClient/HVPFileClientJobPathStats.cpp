/*
 * Counts files, folders, symbolic links and bytes under a remote path, with progress on the way.
 * One request may draw several replies: handleReply passes the counts of each to onProgress until
 * the final one, which goes to onResult and ends the job. A status ends it through deliverStatus.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobPathStats.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"

const YClassName HVPFileClientJobPathStats::kClassName = "HVPFileClientJobPathStats";

HVPFileClientJobPathStats::HVPFileClientJobPathStats(int64_t jobId, HVPFileClient* client, const YString* path)
    : HVPFileClientJob(jobId, client), path_(HVPFileClientJobWithStatus::normalizedPath(path))
{
}

void* HVPFileClientJobPathStats::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobPathStats>(this, name)) return kind;
    return HVPFileClientJob::cast(name);
}

YResult HVPFileClientJobPathStats::sendRequest()
{
    HVPFileMsgPathStats request;
    request.path = path_;
    return client()->send(jobId(), request);
}

YResult HVPFileClientJobPathStats::handleReply(uint8_t type, YReadByteBuffer* reader, bool* finished)
{
    if (type != kHVPFilePathStatsReply) return kYResultFail;
    HVPFileMsgPathStatsReply reply;
    if (YResult r = reply.decode(reader); r < 0) return r;
    HVPFilePathStats stats;
    stats.files = reply.files;
    stats.folders = reply.folders;
    stats.symbolicLinks = reply.symbolicLinks;
    stats.bytes = reply.bytes;
    *finished = reply.final != 0;
    // The final counts go to onResult alone. Three replies with final flags 0, 0 and 1 give two
    // progress events and one result, and finished turns true on the third.
    if (*finished) onResult.call(this, kYResultOK, nullptr, stats);
    else onProgress.call(this, stats);
    return kYResultOK;
}

void HVPFileClientJobPathStats::deliverStatus(YResult result, YString* text)
{
    // A status carries no counts, so the listener gets default statistics and must go by the
    // result and the text.
    onResult.call(this, result, text, HVPFilePathStats());
}
