#pragma once
// Moving or renaming a remote item (request 42, answered by a status).

#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileClientJobMove : public HVPFileClientJobWithStatus {
    Y_DECLARE_CLASS_NAME()
public:
    HVPFileClientJobMove(int64_t jobId, HVPFileClient* client, const YString* source, const YString* destination);
    void* cast(YClassName name) const override;
    YResult sendRequest() override;

private:
    YSmartPtr<YString> source_;
    YSmartPtr<YString> destination_;
};
