/*
 * Holds the path and the intermediates flag given at construction, while starting the job and
 * turning the status into the result event come from HVPFileClientJobWithStatus.
 */
#pragma once
// Creating a remote folder (request 36, answered by a status).

#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobCreateDir : public HVPFileClientJobWithStatus {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientJobCreateDir(int64_t jobId, HVPFileClient* client, const YString* path, bool withIntermediates);
    void* cast(YClassName name) const override;
    YResult sendRequest() override;

private:
    YSmartPtr<YString> path_;
    const bool withIntermediates_;
};
