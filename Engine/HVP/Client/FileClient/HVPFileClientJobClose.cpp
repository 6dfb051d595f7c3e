/*
 * Asks the agent to close one file handle; the status base class turns the answer into the result
 * event.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobClose.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobClose::kClassName = "HVPFileClientJobClose";

HVPFileClientJobClose::HVPFileClientJobClose(int64_t jobId, HVPFileClient* client, uint32_t handle)
    : HVPFileClientJobWithStatus(jobId, client), handle_(handle)
{
}

void* HVPFileClientJobClose::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPFileClientJobWithStatus::cast(name);
}

YResult HVPFileClientJobClose::sendRequest()
{
    HVPFileMsgCloseFile request;
    request.handle = handle_;
    // send locks the client's mutex, which the caller already holds, so that mutex must allow
    // nested locking.
    return client()->send(jobId(), request);
}
