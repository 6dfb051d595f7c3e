#include "Client/Desktop/Sources/Shell/FileManager/HVFXRenameTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXRenameTask::kClassName = "HVFXRenameTask";

HVFXRenameTask::HVFXRenameTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* from,
                               const YString* to)
    : HVFXTask(local, pathSeparator, files), oldPath(const_cast<YString*>(from)),
      newPath(const_cast<YString*>(to))
{
}

void* HVFXRenameTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

YSmartPtr<YString> HVFXRenameTask::name() const
{
    return YLocalizedString(isLocal ? "Rename local" : "Rename", "[Desktop] FT Task - name");
}

void HVFXRenameTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting Rename task: old path: [%s], new path: [%s].",
         oldPath ? oldPath->UTF8String() : "NULL", newPath ? newPath->UTF8String() : "NULL");
    YSmartPtr<YString> from = oldPath ? oldPath->lastPathComponent() : YString::stringWithUTF8String("");
    YSmartPtr<YString> to = newPath ? newPath->lastPathComponent() : YString::stringWithUTF8String("");
    YSmartPtr<YString> rename = YLocalizedString("Rename:", "[Desktop] FT Task - event; path follows");
    YSmartPtr<YString> word = YLocalizedString("to", "[Desktop] FT Task - event; (renaming x) to (y)");
    fireEvent(YString::stringWithFormat("%s %s %s %s", rename->UTF8String(), from->UTF8String(), word->UTF8String(),
                                        to->UTF8String())
                  .get());
    YSmartPtr<MHVPFileJobWithResult> job = fileManager->moveItem(oldPath.get(), newPath.get());
    job->onResult.add(this, &HVFXRenameTask::moved);
    currentJob = job;
    job->start();
    fireStateChanged();
}

void HVFXRenameTask::moved(MHVPFileJobWithResult* job, YResult code, YString* text)
{
    if (!isCurrentJob(job)) return;
    YLog("FXTask", this, kYLogLevelDebug, "Rename result: %d (%s).", code, text ? text->UTF8String() : "NULL");
    if (code != 0) {
        fireEventFormat("Rename: error: %s", "[Desktop] FT Task - event", HVFXErrorSentence(code)->UTF8String());
        isVisible = true;
        errorPath = text;
    } else {
        fireEvent(YLocalizedString("Rename: done.", "[Desktop] FT Task - event").get());
    }
    result = code;
    finish();
}
