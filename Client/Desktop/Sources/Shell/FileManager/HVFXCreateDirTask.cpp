/*
 * Runs one createDirectory job and reports it as events. start() announces the path, hooks
 * created() to the job and starts it; created() then reports success or the error, stores the code
 * and finishes the task. The job is held in currentJob in between, and a result from any other job
 * is ignored.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXCreateDirTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXCreateDirTask::kClassName = "HVFXCreateDirTask";

HVFXCreateDirTask::HVFXCreateDirTask(bool local, MHVPFileAsync* files, const YString* pathSeparator,
                                     const YString* folder)
    : HVFXTask(local, pathSeparator, files), path(const_cast<YString*>(folder))
{
    // One path is all this task can fail on, so the error path is known before anything runs.
    errorPath = path;
}

// Answers for its own class name and leaves other names to the base class.
void* HVFXCreateDirTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

YSmartPtr<YString> HVFXCreateDirTask::name() const
{
    return HVFXTaskNameWithComponent(isLocal ? "Create local directory" : "Create directory", path.get());
}

void HVFXCreateDirTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting CreateDir task: path: [%s].", path ? path->UTF8String() : "NULL");
    YSmartPtr<YString> create = YLocalizedString("Create:", "[Desktop] FT Task - event; path follows");
    fireEvent(YString::stringWithFormat("%s %s", create->UTF8String(), shown(path.get())->UTF8String()).get());
    YSmartPtr<MHVPFileJobWithResult> job = fileManager->createDirectory(path.get(), true);
    // The callback is added and the job recorded before it starts, so a result cannot arrive
    // before created() is able to recognise it.
    job->onResult.add(this, &HVFXCreateDirTask::created);
    currentJob = job;
    job->start();
    fireStateChanged();
}

void HVFXCreateDirTask::created(MHVPFileJobWithResult* job, YResult code, YString* text)
{
    if (!isCurrentJob(job)) return;
    YLog("FXTask", this, kYLogLevelDebug, "CreateDir result: %d (%s).", code, text ? text->UTF8String() : "NULL");
    if (code != 0) {
        fireEventFormat("Create: error: %s", "[Desktop] FT Task - event", HVFXErrorSentence(code)->UTF8String());
        // A failure makes the task visible, whatever it was before.
        isVisible = true;
    } else {
        fireEvent(YLocalizedString("Create: done.", "[Desktop] FT Task - event").get());
    }
    // The code is stored first, so finish() runs with the outcome in place.
    result = code;
    finish();
}
