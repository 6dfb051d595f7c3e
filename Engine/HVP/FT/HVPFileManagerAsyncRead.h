#pragma once
// Reads from an open file at its current position (the offset is not used: reads continue where
// the last one stopped) into the caller's buffer.

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobRead.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncRead : public HVPFileManagerAsyncJob, public MHVPFileJobRead {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVPFileManagerAsyncRead(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint64_t offset, void* buffer, uint32_t length);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;
    // Kept as asked; the file's own position decides where the bytes go.
    uint64_t offset() const { return offset_; }

private:
    const uint32_t handle_;
    const uint64_t offset_;
    void* const buffer_;
    const uint32_t length_;
};
