#include "Client/Desktop/Sources/Shell/FileManager/HVFXMultiPathTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"

const YClassName HVFXMultiPathTask::kClassName = "HVFXMultiPathTask";

namespace {

YSmartPtr<YString> recordKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

} // namespace

HVFXMultiPathTask::HVFXMultiPathTask(bool local, MHVPFileAsync* files, const YString* pathSeparator,
                                     const YArray* itemPaths)
    : HVFXTask(local, pathSeparator, files),
      paths(itemPaths ? YArray::arrayWithArray(itemPaths) : YArray::array())
{
    remainingCount = paths->count();
}

void* HVFXMultiPathTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

float HVFXMultiPathTask::progress() const
{
    if (paths->count() == 0) return -1;
    return static_cast<float>(paths->count() - remainingCount) / static_cast<float>(paths->count());
}

YSmartPtr<YString> HVFXMultiPathTask::runningString() const
{
    if (paths->count() < 2) return HVFXTask::runningString();
    YSmartPtr<YString> format = YLocalizedString("Running (%llu remaining)", "[Desktop] FT Task - progress string");
    return YString::stringWithFormat(format->UTF8String(), static_cast<unsigned long long>(remainingCount));
}

const YString* HVFXMultiPathTask::pathAt(uint64_t index) const
{
    return YCastPtr<YString>(paths->objectAtIndex(index));
}

void HVFXMultiPathTask::addPendingJob(MHVPFileJob* job, const YString* path)
{
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    record->setObjectForKey(job->object(), recordKey("job").get());
    record->setObjectForKey(const_cast<YString*>(path), recordKey("path").get());
    pendingJobs->addObject(record.get());
}

YSmartPtr<YString> HVFXMultiPathTask::pathOfJob(const MHVPFileJob* job) const
{
    if (!pendingJobs) return nullptr;
    YSmartPtr<YString> jobKey = recordKey("job");
    for (uint64_t i = 0; i < pendingJobs->count(); ++i) {
        YDictionary* record = YCastPtr<YDictionary>(pendingJobs->objectAtIndex(i));
        if (record && record->objectForKey(jobKey.get()).get() == job->object())
            return record->stringForKey(recordKey("path").get());
    }
    return nullptr;
}

void HVFXMultiPathTask::cancelJobs()
{
    if (!pendingJobs) return;
    YSmartPtr<YString> jobKey = recordKey("job");
    for (uint64_t i = 0; i < pendingJobs->count(); ++i) {
        YDictionary* record = YCastPtr<YDictionary>(pendingJobs->objectAtIndex(i));
        YSmartPtr<YObject> job = record ? record->objectForKey(jobKey.get()) : nullptr;
        if (MHVPFileJob* fileJob = YCastPtr<MHVPFileJob>(job.get())) fileManager->cancelJob(fileJob);
    }
    pendingJobs->removeAllObjects();
}

bool HVFXMultiPathTask::countResult()
{
    if (remainingCount > 0) --remainingCount;
    return remainingCount == 0;
}
