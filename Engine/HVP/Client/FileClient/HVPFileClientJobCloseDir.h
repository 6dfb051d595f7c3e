#pragma once
// Closing a remote folder listing (request 34, answered by a status).

#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobCloseDir : public HVPFileClientJobWithStatus {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientJobCloseDir(int64_t jobId, HVPFileClient* client, uint32_t handle);
    void* cast(YClassName name) const override;
    YResult sendRequest() override;

private:
    const uint32_t handle_;
};
