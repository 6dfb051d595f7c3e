/*
 * Fetches one icon through a getIcon job and keeps the outcome in the task's own fields. start()
 * hooks fetched() to the job, and fetched() fills in either the icon or the error code before it
 * signals the change of state. A cancel ends the job without an event or a state signal.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXGetIconTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXGetIconTask::kClassName = "HVFXGetIconTask";

HVFXGetIconTask::HVFXGetIconTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* item)
    : HVFXTask(local, pathSeparator, files), path(const_cast<YString*>(item))
{
    // Hidden from the start, and a failure leaves it hidden, though it still sends an event.
    isVisible = false;
}

void* HVFXGetIconTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

void HVFXGetIconTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting GetIcon task: path: [%s].", path ? path->UTF8String() : "NULL");
    YSmartPtr<MHVPFileJobGetIcon> job = fileManager->getIcon(path.get());
    job->onResult.add(this, &HVFXGetIconTask::fetched);
    currentJob = job;
    job->start();
}

void HVFXGetIconTask::cancel(bool silent)
{
    // The jobs are stopped in both cases. A silent cancel leaves result and isFinished untouched;
    // otherwise the task ends as cancelled.
    cancelJobs();
    if (silent) return;
    result = kYResultCancelled;
    isFinished = true;
}

void HVFXGetIconTask::fetched(MHVPFileJobGetIcon* job, YResult code, int64_t cacheId, YData* data, YString*)
{
    if (!isCurrentJob(job)) return;
    // data may be null here and is then logged with length 0.
    YLog("FXTask", this, kYLogLevelDebug, "GetIcon (%s) result: %d, cacheID: %lld, data length: %llu.",
         path ? path->UTF8String() : "NULL", code, static_cast<long long>(cacheId),
         static_cast<unsigned long long>(data ? data->length() : 0));
    isFinished = true;
    currentJob = nullptr;
    if (code != 0) {
        YSmartPtr<YString> failed = YLocalizedString("Failed to fetch icon", "[Desktop] FT Task - event; path and error follows");
        fireEvent(YString::stringWithFormat("%s (%s): %s", failed->UTF8String(), shown(path.get())->UTF8String(),
                                            HVFXErrorSentence(code)->UTF8String())
                      .get());
        // On failure iconCacheId stays 0 and iconData stays null; on success result is left as it
        // was.
        result = code;
    } else {
        iconCacheId = cacheId;
        iconData = data;
    }
    // Comes last, so listeners find the task finished with its icon or code already set.
    fireStateChanged();
}
