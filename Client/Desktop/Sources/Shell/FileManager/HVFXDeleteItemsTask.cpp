/*
 * Deletes a list of items with one job for each path, started in a row without waiting for
 * results. start() registers every job with its path, and deleted() uses that link to name the
 * item when its result comes. Results are counted as they arrive, in whatever order, and the one
 * that completes the count ends the task.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXDeleteItemsTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXDeleteItemsTask::kClassName = "HVFXDeleteItemsTask";

HVFXDeleteItemsTask::HVFXDeleteItemsTask(bool local, MHVPFileAsync* files, const YString* pathSeparator,
                                         const YArray* itemPaths)
    : HVFXMultiPathTask(local, files, pathSeparator, itemPaths)
{
}

void* HVFXDeleteItemsTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXMultiPathTask::cast(name);
}

YSmartPtr<YString> HVFXDeleteItemsTask::name() const
{
    return HVFXTaskNameWithPaths(isLocal ? "Delete local" : "Delete", paths.get());
}

void HVFXDeleteItemsTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting DeleteItems task: items: %d.", static_cast<int>(paths->count()));
    // The heading with the number is for two or more items; a single one has just its own
    // "Delete:" line.
    if (paths->count() >= 2)
        fireEventFormat("Deleting %llu items:", "[Desktop] FT Task - event",
                        static_cast<unsigned long long>(paths->count()));
    YSmartPtr<YString> word = YLocalizedString("Delete:", "[Desktop] FT Task - event; path follows");
    for (uint64_t i = 0; i < paths->count(); ++i) {
        const YString* path = pathAt(i);
        YLog("FXTask", this, kYLogLevelDebug, "deleting path: [%s].", path ? path->UTF8String() : "NULL");
        YSmartPtr<MHVPFileJobWithResult> job = fileManager->deleteItem(path);
        job->onResult.add(this, &HVFXDeleteItemsTask::deleted);
        fireEvent(YString::stringWithFormat("%s %s", word->UTF8String(), shown(path)->UTF8String()).get());
        // The job is tied to its path before it starts, because deleted() looks the path up by
        // job.
        addPendingJob(job.get(), path);
        job->start();
    }
    fireStateChanged();
}

void HVFXDeleteItemsTask::deleted(MHVPFileJobWithResult* job, YResult code, YString* text)
{
    YLog("FXTask", this, kYLogLevelDebug, "Delete result: %d.", code);
    YSmartPtr<YString> path = pathOfJob(job);
    if (!path) {
        countResult();
        return;
    }
    if (code != 0) {
        YSmartPtr<YString> word = YLocalizedString("Delete", "[Desktop] FT Task - event; path and error follows");
        fireEvent(YString::stringWithFormat("%s (%s): error: %s", word->UTF8String(), shown(path.get())->UTF8String(),
                                            HVFXErrorSentence(code)->UTF8String())
                      .get());
        // Zero means no failure so far. With codes 0, -5 and -7 arriving in that order, result
        // stays -5 while errorPath ends with the text that came with -7.
        if (result == 0) result = code;
        errorPath = text;
    }
    // A true answer is taken as the last result. "Delete: done." is sent even when some items
    // failed, as their errors were reported one by one.
    if (countResult()) {
        fireEvent(YLocalizedString("Delete: done.", "[Desktop] FT Task - event").get());
        isFinished = true;
        pendingJobs = nullptr;
    }
    fireStateChanged();
}
