#include "Engine/HVP/FT/HVPFileManagerAsyncOpenDir.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVPFileManagerAsyncOpenDir::kClassName = "HVPFileManagerAsyncOpenDir";

HVPFileManagerAsyncOpenDir::HVPFileManagerAsyncOpenDir(int64_t jobId, HVPFileManagerAsync* manager, const YString* path)
    : HVPFileManagerAsyncJob(jobId, manager), path_(const_cast<YString*>(path))
{
}

void* HVPFileManagerAsyncOpenDir::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobOpenDir>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncOpenDir::run()
{
    if (!HVPFTUtils::isUsablePath(path_.get())) {
        onResult.call(this, kYResultInvalidArguments, 0);
        return;
    }
    YSmartPtr<YDirectoryEnumerator> enumerator;
    YResult result;
    {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        result = manager()->fileManager()->openEnumeratorAtPath(path_.get(), enumerator);
    }
    if (isCancelled()) return;
    if (result < 0 || !enumerator) {
        onResult.call(this, result < 0 ? result : kYResultFail, 0);
        return;
    }
    onResult.call(this, kYResultOK, manager()->addDirectoryHandle(enumerator.get(), path_.get()));
}
