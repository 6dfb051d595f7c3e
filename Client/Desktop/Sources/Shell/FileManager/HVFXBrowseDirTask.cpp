#include "Client/Desktop/Sources/Shell/FileManager/HVFXBrowseDirTask.h"

#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXBrowseDirTask::kClassName = "HVFXBrowseDirTask";

namespace {

const char* const kTag = "FXTask";
const char* const kEventContext = "[Desktop] FT Task - event";

} // namespace

HVFXBrowseDirTask::HVFXBrowseDirTask(bool local, MHVPFileAsync* files, const YString* pathSeparator,
                                     const YString* folder)
    : HVFXTask(local, pathSeparator, files), path(const_cast<YString*>(folder))
{
    isVisible = false;
    errorPath = path;
}

void* HVFXBrowseDirTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

YSmartPtr<YString> HVFXBrowseDirTask::name() const
{
    return HVFXTaskNameWithComponent(isLocal ? "Browse local" : "Browse", path.get());
}

void HVFXBrowseDirTask::start()
{
    YLog(kTag, this, kYLogLevelDebug, "{%p} starting BrowseDir task: path: [%s].", static_cast<void*>(this),
         path ? path->UTF8String() : "NULL");
    YSmartPtr<YString> browse = YLocalizedString("Browse:", kEventContext);
    fireEvent(YString::stringWithFormat("%s %s", browse->UTF8String(), shown(path.get())->UTF8String()).get());
    YSmartPtr<MHVPFileJobOpenDir> job = fileManager->openDirectory(path.get());
    job->onResult.add(this, &HVFXBrowseDirTask::opened);
    currentJob = job;
    job->start();
    fireStateChanged();
}

void HVFXBrowseDirTask::fireResultEvent(const char* key, YResult code)
{
    fireEventFormat(key, "[Desktop] File Operation - event", HVFXErrorSentence(code)->UTF8String());
}

void HVFXBrowseDirTask::opened(MHVPFileJobOpenDir* job, YResult code, uint32_t handle)
{
    if (!isCurrentJob(job)) return;
    YLog(kTag, this, kYLogLevelDebug, "{%p} OpenDir result: %d, handle %u.", static_cast<void*>(this), code, handle);
    if (code != 0) {
        fireResultEvent("Browse: open error: %s", code);
        result = code;
        isVisible = true;
        finish();
        return;
    }
    directoryHandle = handle;
    readNext();
}

void HVFXBrowseDirTask::readNext()
{
    YSmartPtr<MHVPFileJobReadDir> job = fileManager->readDirectory(directoryHandle, kBatchSize);
    job->onResult.add(this, &HVFXBrowseDirTask::read);
    currentJob = job;
    job->start();
}

void HVFXBrowseDirTask::read(MHVPFileJobReadDir* job, YResult code, YArray* batch)
{
    if (!isCurrentJob(job)) return;
    YLog(kTag, this, kYLogLevelDebug, "{%p} ReadDir result: %d, entries: %d.", static_cast<void*>(this), code,
         batch ? static_cast<int>(batch->count()) : 0);
    result = code;
    if (code == 0) {
        for (uint64_t i = 0; batch && i < batch->count(); ++i) {
            HVPFileDirEntry* entry = YCastPtr<HVPFileDirEntry>(batch->objectAtIndex(i));
            if (entry && entry->name) entries->addObject(entry);
        }
        readNext();
        return;
    }
    if (code != kYResultEOF) {
        fireResultEvent("Browse: error: %s", code);
        isVisible = true;
        fireStateChanged();
    }
    closeFolder();
}

void HVFXBrowseDirTask::closeFolder()
{
    YSmartPtr<MHVPFileJobWithResult> job = fileManager->closeDirectory(directoryHandle);
    job->onResult.add(this, &HVFXBrowseDirTask::closed);
    currentJob = job;
    job->start();
}

void HVFXBrowseDirTask::closed(MHVPFileJobWithResult* job, YResult code, YString*)
{
    if (!isCurrentJob(job)) return;
    YLog(kTag, this, kYLogLevelDebug, "{%p} CloseDir result: %d.", static_cast<void*>(this), code);
    if (result == kYResultEOF) result = 0;
    if (code != 0) {
        fireResultEvent("Browse: close error: %s", code);
        if (result == 0) result = code;
        isVisible = true;
    }
    if (entries->count() == 0) {
        fireEvent(YLocalizedString("Browse: directory is empty.", kEventContext).get());
    } else {
        fireEventFormat("Browse: done, got %llu item(s).", kEventContext,
                        static_cast<unsigned long long>(entries->count()));
    }
    finish();
}
