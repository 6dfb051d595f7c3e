/*
 * Asks the agent to close one folder listing, with a message type separate from that of file
 * handles; the status that answers it is handled by the base class.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobCloseDir.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobCloseDir::kClassName = "HVPFileClientJobCloseDir";

HVPFileClientJobCloseDir::HVPFileClientJobCloseDir(int64_t jobId, HVPFileClient* client, uint32_t handle)
    : HVPFileClientJobWithStatus(jobId, client), handle_(handle)
{
}

void* HVPFileClientJobCloseDir::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPFileClientJobWithStatus::cast(name);
}

YResult HVPFileClientJobCloseDir::sendRequest()
{
    HVPFileMsgCloseDirectory request;
    request.handle = handle_;
    // A negative result means the request was not sent, and startJob then fails the job.
    return client()->send(jobId(), request);
}
