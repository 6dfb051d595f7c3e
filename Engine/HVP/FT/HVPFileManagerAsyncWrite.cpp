#include "Engine/HVP/FT/HVPFileManagerAsyncWrite.h"

#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVPFileManagerAsyncWrite::kClassName = "HVPFileManagerAsyncWrite";

HVPFileManagerAsyncWrite::HVPFileManagerAsyncWrite(int64_t jobId, HVPFileManagerAsync* manager, uint32_t handle, uint64_t offset, const void* bytes, uint64_t length)
    : HVPFileManagerAsyncJob(jobId, manager), handle_(handle), offset_(offset), bytes_(bytes), length_(length)
{
}

void* HVPFileManagerAsyncWrite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobWrite>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncWrite::run()
{
    if (!bytes_ && length_ > 0) {
        onResult.call(this, kYResultInvalidArguments, 0);
        return;
    }
    YSmartPtr<YFileHandle> file = manager()->fileHandleWithId(handle_);
    if (!file) {
        onResult.call(this, kYResultBadDescriptor, 0);
        return;
    }
    uint64_t count = 0;
    YResult result = kYResultOK;
    if (length_ > 0) {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        result = file->writeData(bytes_, length_, &count);
    }
    if (isCancelled()) return;
    onResult.call(this, result < 0 ? kYResultFail : kYResultOK, count);
}
