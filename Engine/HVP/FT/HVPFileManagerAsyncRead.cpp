#include "Engine/HVP/FT/HVPFileManagerAsyncRead.h"

#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVPFileManagerAsyncRead::kClassName = "HVPFileManagerAsyncRead";

HVPFileManagerAsyncRead::HVPFileManagerAsyncRead(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint64_t offset, void* buffer, uint32_t length)
    : HVPFileManagerAsyncJob(jobId, manager), handle_(handle), offset_(offset), buffer_(buffer), length_(length)
{
}

void* HVPFileManagerAsyncRead::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobRead>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncRead::run()
{
    if (!buffer_ || length_ == 0) {
        onResult.call(this, kYResultInvalidArguments, 0);
        return;
    }
    YSmartPtr<YFileHandle> file = manager()->fileHandleWithId(handle_);
    if (!file) {
        onResult.call(this, kYResultBadDescriptor, 0);
        return;
    }
    uint64_t count = 0;
    YResult result;
    {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        result = file->readData(buffer_, length_, &count);
    }
    if (isCancelled()) return;
    onResult.call(this, result, result < 0 ? 0 : count);
}
