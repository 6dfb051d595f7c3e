#pragma once
// Closing a remote file (request 18, answered by a status).

#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobClose : public HVPFileClientJobWithStatus {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientJobClose(int64_t jobId, HVPFileClient* client, uint32_t handle);
    void* cast(YClassName name) const override;
    YResult sendRequest() override;

private:
    const uint32_t handle_;
};
