#pragma once
// The operations that answer a result and a text: closing a file or a folder (null text),
// creating a folder, deleting an item and moving one (the path worked on; a move's source).

#include "Engine/HVP/FT/HVPFileManagerAsyncJob.h"
#include "Engine/HVP/FT/MHVPFileJobWithResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVPFileManagerAsyncOp : public HVPFileManagerAsyncJob, public MHVPFileJobWithResult {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    enum Operation : uint8_t {
        kCloseFile = 0,
        kCloseDirectory = 1,
        kCreateDirectory = 2,
        kDelete = 3,
        kMove = 4,
    };

    HVPFileManagerAsyncOp(int64_t jobId, HVPFileManagerAsync* manager, Operation operation, uint32_t handle,
                          const YString* path, bool withIntermediates, const YString* destination);
    void* cast(YClassName name) const override;
    void start() override { submit(); }
    void run() override;

private:
    YResult closeFile();
    YResult closeDirectory();
    YResult createDirectory();
    YResult deleteItem();
    YResult moveItem();

    const Operation operation_;
    const uint32_t handle_;
    YSmartPtr<YString> path_;
    const bool withIntermediates_;
    YSmartPtr<YString> destination_;
};
