#pragma once
// Opens a folder for listing and enters its enumerator in the handle table.

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobOpenDir.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncOpenDir : public HVPFileManagerAsyncJob, public MHVPFileJobOpenDir {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncOpenDir(int64_t jobId, HVPFileManagerAsync* manager, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;

private:
    YSmartPtr<YString> path_;
};
