#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"

#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTimer.h"

const YClassName HVFXSessionTask::kClassName = "HVFXSessionTask";

namespace {

const char* const kSessionTaskTag = "FXSessionTask";
const char* const kEventContext = "[Desktop] FT Task - event";
const double kStatisticsInterval = 0.5;

const char* text(const YString* value)
{
    return value ? value->UTF8String() : "NULL";
}

// An item's path in the event log keeps at most this many characters (its end, from a
// separator on): every item of a deep tree has a line of its own, so whole paths would make the
// log grow with the square of the depth.
constexpr uint64_t kEventPathLimit = 160;

YSmartPtr<YString> eventPath(YString* path)
{
    if (!path || path->length() <= kEventPathLimit) return path ? YSmartPtr<YString>(path) : YString::string();
    uint64_t start = path->length() - kEventPathLimit;
    while (start < path->length() && path->characterAtIndex(start) != '/') ++start;
    if (start == path->length()) start = path->length() - kEventPathLimit;
    YSmartPtr<YString> tail = path->substringFromIndex(start);
    return YString::stringWithFormat("...%s", tail->UTF8String());
}

} // namespace

HVFXSessionTask::HVFXSessionTask(bool sending, HVFXTransferClient* client, const YArray* sourcePaths,
                                 const YString* destinationFolder, int32_t sessionKind)
    : HVFXTask(sending, separatorForCode(client ? client->separatorCode() : 0).get(), nullptr),
      sources(sourcePaths ? YSmartPtr<YArray>(const_cast<YArray*>(sourcePaths)) : YArray::array()),
      destination(const_cast<YString*>(destinationFolder)), kind(sessionKind), client_(client)
{
    isVisible = true;
}

HVFXSessionTask::~HVFXSessionTask()
{
    stopTimer();
}

void* HVFXSessionTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

void HVFXSessionTask::start()
{
    YLog(kSessionTaskTag, this, kYLogLevelInfo, "starting %s op paths: %s -> path: [%s].", directionWord(),
         sources->description()->UTF8String(), text(destination.get()));
    if (isLocal) {
        fireEvent(YLocalizedString("Transfer: sending...", kEventContext).get());
        job = client_->sendItems(sources.get(), destination.get());
    } else {
        fireEvent(YLocalizedString("Transfer: receiving...", kEventContext).get());
        job = client_->receiveItems(sources.get(), destination.get());
    }
    if (!job) {
        result = kYResultFail;
        finish();
        return;
    }
    job->onItem.add(this, &HVFXSessionTask::item);
    job->onResult.add(this, &HVFXSessionTask::finished);
    job->start();
    fireStateChanged();
    // The figures are sampled only while the task runs; the timer goes with the job.
    timer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVFXSessionTask::tick).get(), true, nullptr,
                                    kStatisticsInterval);
}

void HVFXSessionTask::tick(YTimer*)
{
    if (!job || isFinished) return;
    client_->sessionStatistics(job.get(), &statistics);
    fireStateChanged();
}

void HVFXSessionTask::stopTimer()
{
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void HVFXSessionTask::cancelJobs()
{
    YLog(kSessionTaskTag, this, kYLogLevelInfo, "canceling: [%p].", static_cast<void*>(this));
    if (job) {
        job->onItem.removeTarget(this);
        job->onResult.removeTarget(this);
        client_->cancelJob(job.get());
    }
    job = nullptr;
    stopTimer();
}

void HVFXSessionTask::item(MHVPFileJobSession* session, int32_t itemKind, YString* path)
{
    if (isFinished || session != job.get()) return;
    YLog(kSessionTaskTag, this, kYLogLevelDebug, "%s task: session op: %d, [%s]", directionWord(), itemKind,
         text(eventPath(path).get()));
    const char* key = itemKind == kHVPFileSessionItemFolder         ? "Transfer: creating directory:"
                      : itemKind == kHVPFileSessionItemFile         ? "Transfer: copying file:"
                      : itemKind == kHVPFileSessionItemSymbolicLink ? "Transfer: creating symlink:"
                                                                    : "Transfer: unknown operation:";
    YSmartPtr<YString> word = YLocalizedString(key, "[Desktop] FT Task - event; path follows");
    fireEvent(YString::stringWithFormat("%s %s", word->UTF8String(), eventPath(path)->UTF8String()).get());
}

void HVFXSessionTask::finished(MHVPFileJobWithResult* session, YResult code, YString* text)
{
    if (isFinished || !job || session != static_cast<MHVPFileJobWithResult*>(job.get())) return;
    YLog(kSessionTaskTag, this, kYLogLevelInfo, "%s task: result: %d.", directionWord(),
         static_cast<int>(code));
    stopTimer();
    client_->sessionStatistics(job.get(), &statistics);
    if (code < 0) {
        // The session's own sentence when it made one; a failed send names only its item, which
        // the task shows as the error's path.
        const bool sentence = text && text->length() > 0 &&
                              !(statistics.currentItem && text->isEqualToString(statistics.currentItem.get()));
        errorText = sentence ? YSmartPtr<YString>(text) : nullptr;
        YSmartPtr<YString> format = YLocalizedString("Transfer: error: %s", kEventContext);
        YSmartPtr<YString> reason = sentence ? errorText : HVFXErrorSentence(code);
        fireEvent(YString::stringWithFormat(format->UTF8String(), reason->UTF8String()).get());
    } else {
        YSmartPtr<YString> done = YLocalizedString("Transfer: done", kEventContext);
        YSmartPtr<YString> speed = measuredRate();
        fireEvent(speed ? YString::stringWithFormat("%s (%s)", done->UTF8String(), speed->UTF8String()).get() : done.get());
    }
    if (statistics.currentItem && statistics.currentItem->length() > 0) errorPath = statistics.currentItem;
    result = code < 0 ? code : 0;
    isFinished = true;
    job = nullptr;
    fireStateChanged();
}

HVFXTaskState HVFXSessionTask::state() const
{
    if (isFinished) return result == 0 ? kHVFXTaskStateSuccess : kHVFXTaskStateFailure;
    return statistics.totalsKnown == 1 ? kHVFXTaskStateCopying : kHVFXTaskStatePreparing;
}

YSmartPtr<YString> HVFXSessionTask::name() const
{
    const char* key = kind == kHVFXSessionOpen        ? "Open"
                      : kind == kHVFXSessionQuickLook ? "QuickLook"
                      : isLocal                       ? "Send"
                                                      : "Receive";
    YSmartPtr<YString> named = sources->count() == 0 ? YLocalizedString(key, "[Desktop] FT Task - name")
                                                     : HVFXTaskNameWithPaths(key, sources.get());
    if (isFinished || statistics.totalsKnown != 1) return named;
    double percent = statistics.totalBytes == 0 ? 0.0
                                                : 100.0 * static_cast<double>(statistics.bytesDone) /
                                                      static_cast<double>(statistics.totalBytes);
    YSmartPtr<YString> format = YLocalizedString("%.0f %%", "[Desktop] FT Task - percentage");
    YSmartPtr<YString> shown = YString::stringWithFormat(format->UTF8String(), percent);
    return YString::stringWithFormat("%s: %s [%s / %s]", named->UTF8String(), shown->UTF8String(),
                                     HVRemoteConnectionInfo::sizeString(statistics.bytesDone)->UTF8String(),
                                     HVRemoteConnectionInfo::sizeString(statistics.totalBytes)->UTF8String());
}

float HVFXSessionTask::progress() const
{
    if (statistics.totalBytes == 0) return 0;
    return static_cast<float>(static_cast<double>(statistics.bytesDone) /
                              static_cast<double>(statistics.totalBytes));
}

YSmartPtr<YString> HVFXSessionTask::progressString() const
{
    const char* context = "[Desktop] FT Task - progress string";
    if (isFinished) return HVFXTask::progressString();
    if (statistics.totalsKnown == 0) return YLocalizedString("Preparing", context);
    YSmartPtr<YString> speed = measuredRate();
    if (!statistics.currentItem)
        return speed ? YString::stringWithFormat("(%s)", speed->UTF8String()) : YString::string();
    YSmartPtr<YString> item = pathWithSeparator(statistics.currentItem.get(), separator.get());
    return speed ? YString::stringWithFormat("%s (%s)", item->UTF8String(), speed->UTF8String()) : item;
}

YSmartPtr<YString> HVFXSessionTask::measuredRate() const
{
    // The session reports no rate before it has timed one (nor for a transfer too short to time).
    if (statistics.speed == 0) return nullptr;
    return HVRemoteConnectionInfo::rateString(static_cast<float>(statistics.speed));
}
