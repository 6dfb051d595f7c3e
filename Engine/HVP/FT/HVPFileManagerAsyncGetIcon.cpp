#include "Engine/HVP/FT/HVPFileManagerAsyncGetIcon.h"

#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

const YClassName HVPFileManagerAsyncGetIcon::kClassName = "HVPFileManagerAsyncGetIcon";

HVPFileManagerAsyncGetIcon::HVPFileManagerAsyncGetIcon(int64_t jobId, HVPFileManagerAsync* manager, const YString* path)
    : HVPFileManagerAsyncJob(jobId, manager), path_(const_cast<YString*>(path))
{
}

void* HVPFileManagerAsyncGetIcon::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* kind = HVPFileJobKindCast<MHVPFileJobGetIcon>(this, name)) return kind;
    return HVPFileManagerAsyncJob::cast(name);
}

void HVPFileManagerAsyncGetIcon::run()
{
    if (!HVPFTUtils::isUsablePath(path_.get())) {
        onResult.call(this, kYResultInvalidArguments, -1, nullptr, path_.get());
        return;
    }
    YFileIconExtractor* extractor = manager()->iconExtractor();
    YSmartPtr<YData> data;
    bool numbered = false;
    uint32_t index = 0;
    if (extractor) {
        HVPFileManagerAsync::Unlocked unlocked(manager());
        data = extractor->iconDataForFileIndexed(path_.get(), &numbered, &index);
    }
    if (isCancelled()) return;
    if (!data) {
        onResult.call(this, kYResultFail, -1, nullptr, path_.get());
        return;
    }
    onResult.call(this, kYResultOK, static_cast<int64_t>(index), data.get(), path_.get());
}
