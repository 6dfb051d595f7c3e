/*
 * Sends a move request with both paths in normalized form; the base class starts the job and
 * reports the status that answers it.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobMove.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobMove::kClassName = "HVPFileClientJobMove";

// A trailing slash on either side is dropped, so a destination "/a/b/" is sent as "/a/b". A null
// path stays null.
HVPFileClientJobMove::HVPFileClientJobMove(int64_t jobId, HVPFileClient* client, const YString* source, const YString* destination)
    : HVPFileClientJobWithStatus(jobId, client), source_(normalizedPath(source)), destination_(normalizedPath(destination))
{
}

void* HVPFileClientJobMove::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPFileClientJobWithStatus::cast(name);
}

YResult HVPFileClientJobMove::sendRequest()
{
    HVPFileMsgMoveItem request;
    request.source = source_;
    request.destination = destination_;
    return client()->send(jobId(), request);
}
