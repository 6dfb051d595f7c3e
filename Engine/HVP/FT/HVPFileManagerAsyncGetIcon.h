#pragma once
// The desktop's icon of a path as PNG data at 32 by 32, with the extractor's number of the image
// as its cache id (-1 without an icon).

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobGetIcon.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncGetIcon : public HVPFileManagerAsyncJob, public MHVPFileJobGetIcon {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncGetIcon(int64_t jobId, HVPFileManagerAsync* manager, const YString* path);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;

private:
    YSmartPtr<YString> path_;
};
