/*
 * Asks the agent to create a folder and leaves the answering status to the base class; the path is
 * normalized once, at construction, so sending only copies it.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClientJobCreateDir.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

const YClassName HVPFileClientJobCreateDir::kClassName = "HVPFileClientJobCreateDir";

HVPFileClientJobCreateDir::HVPFileClientJobCreateDir(int64_t jobId, HVPFileClient* client, const YString* path, bool withIntermediates)
    : HVPFileClientJobWithStatus(jobId, client), path_(normalizedPath(path)), withIntermediates_(withIntermediates)
{
}

void* HVPFileClientJobCreateDir::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPFileClientJobWithStatus::cast(name);
}

YResult HVPFileClientJobCreateDir::sendRequest()
{
    HVPFileMsgCreateDirectory request;
    request.path = path_;
    // When set, missing parents are made too, as for /made/deep without /made.
    request.withIntermediates = withIntermediates_;
    return client()->send(jobId(), request);
}
