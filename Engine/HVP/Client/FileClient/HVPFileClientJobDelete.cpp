/*
 * Sends a delete request for the path given at construction; the base class starts the job and
 * turns the answering status into the result event.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobDelete.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobDelete::kClassName = "HVPFileClientJobDelete";

// The const_cast is there because path_ points to a non-const YString; the text itself isn't
// altered here.
HVPFileClientJobDelete::HVPFileClientJobDelete(int64_t jobId, HVPFileClient* client, const YString* path)
    : HVPFileClientJobWithStatus(jobId, client), path_(const_cast<YString*>(path))
{
}

void* HVPFileClientJobDelete::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPFileClientJobWithStatus::cast(name);
}

YResult HVPFileClientJobDelete::sendRequest()
{
    HVPFileMsgDeleteItem request;
    request.path = path_;
    return client()->send(jobId(), request);
}
