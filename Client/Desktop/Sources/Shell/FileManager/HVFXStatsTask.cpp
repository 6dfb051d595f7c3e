#include "Client/Desktop/Sources/Shell/FileManager/HVFXStatsTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXStatsTask::kClassName = "HVFXStatsTask";

namespace {

YSmartPtr<YString> statsKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

void setCounts(YMutableDictionary* record, const HVPFilePathStats& stats)
{
    record->setObjectForKey(YNumber::numberWithUnsignedLongLong(stats.files).get(), statsKey("files").get());
    record->setObjectForKey(YNumber::numberWithUnsignedLongLong(stats.folders).get(), statsKey("folders").get());
    record->setObjectForKey(YNumber::numberWithUnsignedLongLong(stats.symbolicLinks).get(), statsKey("symlinks").get());
    record->setObjectForKey(YNumber::numberWithUnsignedLongLong(stats.bytes).get(), statsKey("bytes").get());
}

const char* describe(const YObject* object, YSmartPtr<YString>& hold)
{
    hold = object ? object->description() : nullptr;
    return hold ? hold->UTF8String() : "NULL";
}

} // namespace

HVFXStatsTask::HVFXStatsTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YArray* itemPaths)
    : HVFXMultiPathTask(local, files, pathSeparator, itemPaths)
{
}

void* HVFXStatsTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXMultiPathTask::cast(name);
}

YSmartPtr<YString> HVFXStatsTask::name() const
{
    return HVFXTaskNameWithPaths("Directory stats", paths.get());
}

void HVFXStatsTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting Stats task: paths: %d.", static_cast<int>(paths->count()));
    if (paths->count() < 2) {
        YSmartPtr<YString> word = YLocalizedString("Stats:", "[Desktop] FT Task - event; path follows");
        const YString* first = paths->count() ? pathAt(0) : nullptr;
        fireEvent(YString::stringWithFormat("%s %s", word->UTF8String(), shown(first)->UTF8String()).get());
    } else {
        fireEventFormat("Stats: %llu items.", "[Desktop] FT Task - event",
                        static_cast<unsigned long long>(paths->count()));
    }
    for (uint64_t i = 0; i < paths->count(); ++i) {
        const YString* path = pathAt(i);
        YLog("FXTask", this, kYLogLevelDebug, "getting stats for path: [%s].", path ? path->UTF8String() : "NULL");
        YSmartPtr<MHVPFileJobPathStats> job = fileManager->pathStats(path);
        job->onProgress.add(this, &HVFXStatsTask::progressed);
        job->onResult.add(this, &HVFXStatsTask::counted);
        YSmartPtr<YMutableDictionary> running = YMutableDictionary::dictionary();
        running->setObjectForKey(YNumber::numberTrue().get(), statsKey("isRunning").get());
        if (path) results->setObjectForKey(running.get(), const_cast<YString*>(path));
        addPendingJob(job.get(), path);
        job->start();
    }
    fireStateChanged();
}

void HVFXStatsTask::cancel(bool silent)
{
    if (!silent) isVisible = false;
    HVFXMultiPathTask::cancel(silent);
}

void HVFXStatsTask::progressed(MHVPFileJobPathStats* job, HVPFilePathStats stats)
{
    YLog("FXTask", this, kYLogLevelDebug, "Stats progress.");
    YSmartPtr<YString> path = pathOfJob(job);
    if (!path) return;
    YSmartPtr<YMutableDictionary> running = YMutableDictionary::dictionary();
    running->setObjectForKey(YNumber::numberTrue().get(), statsKey("isRunning").get());
    setCounts(running.get(), stats);
    results->setObjectForKey(running.get(), path.get());
    YSmartPtr<YString> hold;
    YLog("FXTask", this, kYLogLevelDebug, "Stats: %s: %s.", path->UTF8String(), describe(running.get(), hold));
    fireStateChanged();
}

void HVFXStatsTask::counted(MHVPFileJobPathStats* job, YResult code, YString* lastPath, HVPFilePathStats stats)
{
    YLog("FXTask", this, kYLogLevelDebug, "Stats result: %d (%s).", code, lastPath ? lastPath->UTF8String() : "NULL");
    YSmartPtr<YString> path = pathOfJob(job);
    if (!path) {
        countResult();
        return;
    }
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    record->setObjectForKey(YNumber::numberWithLongLong(code).get(), statsKey("status").get());
    if (code != 0) {
        YSmartPtr<YString> word = YLocalizedString("Stats: error:", "[Desktop] FT Task - event; path and error follows");
        fireEvent(YString::stringWithFormat("%s %s: %s", word->UTF8String(), shown(path.get())->UTF8String(),
                                            HVFXErrorSentence(code)->UTF8String())
                      .get());
        if (result == 0) result = code;
        errorPath = lastPath;
    } else {
        setCounts(record.get(), stats);
        YSmartPtr<YString> word = YLocalizedString("Stats:", "[Desktop] FT Task - event; path and stats follows");
        YSmartPtr<YString> format =
            YLocalizedString("files: %llu, folders: %llu; total bytes: %llu.", "[Desktop] FT Task - event");
        YSmartPtr<YString> counts = YString::stringWithFormat(
            format->UTF8String(), static_cast<unsigned long long>(stats.files),
            static_cast<unsigned long long>(stats.folders), static_cast<unsigned long long>(stats.bytes));
        fireEvent(YString::stringWithFormat("%s %s: %s", word->UTF8String(), shown(path.get())->UTF8String(),
                                            counts->UTF8String())
                      .get());
    }
    results->setObjectForKey(record.get(), path.get());
    YSmartPtr<YString> hold;
    YLog("FXTask", this, kYLogLevelDebug, "Stats result: %s: %s.", path->UTF8String(), describe(record.get(), hold));
    if (countResult()) {
        fireEvent(YLocalizedString("Stats: done.", "[Desktop] FT Task - event").get());
        if (result == 0) isVisible = false;
        isFinished = true;
        pendingJobs = nullptr;
    }
    fireStateChanged();
}
