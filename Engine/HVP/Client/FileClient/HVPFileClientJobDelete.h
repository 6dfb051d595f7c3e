#pragma once
// Deleting a remote item, a folder with all in it (request 40, answered by a status); the
// caller's path goes unchanged.

#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobDelete : public HVPFileClientJobWithStatus {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientJobDelete(int64_t jobId, HVPFileClient* client, const YString* path);
    void* cast(YClassName name) const override;
    YResult sendRequest() override;

private:
    YSmartPtr<YString> path_;
};
