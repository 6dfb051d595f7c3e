#pragma once
// Opens a file for reading or writing and enters it in the handle table with its size.

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobOpen.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncOpen : public HVPFileManagerAsyncJob, public MHVPFileJobOpen {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncOpen(int64_t jobId, HVPFileManagerAsync* manager, const YString* path, uint8_t access, uint8_t disposition);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;

private:
    YSmartPtr<YString> path_;
    const uint8_t access_;
    const uint8_t disposition_;
};
