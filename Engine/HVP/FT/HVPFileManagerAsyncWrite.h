#pragma once
// Writes the caller's bytes to an open file at its current position (the offset is not used).

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobWrite.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncWrite : public HVPFileManagerAsyncJob, public MHVPFileJobWrite {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncWrite(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint64_t offset, const void* bytes, uint64_t length);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;
    // Kept as asked; the file's own position decides where the bytes go.
    uint64_t offset() const { return offset_; }

private:
    const uint32_t handle_;
    const uint64_t offset_;
    const void* const bytes_;
    const uint64_t length_;
};
