#pragma once
// Reads the next batch of entries of an open folder.

#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncHandle.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobReadDir.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncReadDir : public HVPFileManagerAsyncJob, public MHVPFileJobReadDir {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncReadDir(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint32_t maximumCount);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;

private:
    YSmartPtr<HVPFileDirEntry> entryForCurrentName(HVPFileManagerAsyncHandle* handle, YString* name);
    void findLinkTargetType(HVPFileDirEntry* entry, const YString* folder);

    const uint32_t handle_;
    const uint32_t maximumCount_;
};
