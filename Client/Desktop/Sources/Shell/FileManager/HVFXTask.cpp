/*
 * Carries what the file tasks share: cancelling, finishing, telling events and states, and turning
 * results and paths into text. A subclass drives its jobs and ends through finish() or cancel(),
 * and both set isFinished before the state is told, so a handler asking for state() or
 * progressString() gets the final answer. Until then result has no say: state() reports running
 * whatever it holds. Texts go through YLocalizedString with a context, so the English strings
 * double as lookup keys. The free functions at the end build error sentences and task names.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdarg>

const YClassName HVFXTask::kClassName = "HVFXTask";

namespace {

const char* const kProgressContext = "[Desktop] FT Task - progress string";

// The returned pointer points into the string kept in hold, so hold must live as long as the
// pointer is used. A null path or a missing component gives "".
const char* lastComponentText(const YString* path, YSmartPtr<YString>& hold)
{
    hold = path ? path->lastPathComponent() : nullptr;
    return hold ? hold->UTF8String() : "";
}

} // namespace

HVFXTask::HVFXTask(bool local, const YString* pathSeparator, MHVPFileAsync* files)
    : separator(const_cast<YString*>(pathSeparator)), isLocal(local), fileManager(files)
{
    if (!separator) separator = YString::stringWithUTF8String("/");
}

void* HVFXTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVFXTask::cancel(bool silent)
{
    // Comes before the silent check, so a silent cancel stops the jobs too but leaves isFinished
    // and result as they were and calls no handler.
    cancelJobs();
    if (silent) return;
    result = kYResultCancelled;
    isFinished = true;
    fireStateChanged();
    if (const char* text = cancelText()) fireEvent(YLocalizedString(text, "[Desktop] FT Task - event").get());
}

void HVFXTask::cancelJobs()
{
    if (currentJob && fileManager) fileManager->cancelJob(currentJob.get());
    // With the job forgotten, isCurrentJob() turns down a result of it that still arrives.
    currentJob = nullptr;
}

HVFXTaskState HVFXTask::state() const
{
    if (!isFinished) return kHVFXTaskStateRunning;
    return result == 0 ? kHVFXTaskStateSuccess : kHVFXTaskStateFailure;
}

float HVFXTask::progress() const
{
    return -1;
}

YSmartPtr<YString> HVFXTask::runningString() const
{
    return YLocalizedString("Running", kProgressContext);
}

YSmartPtr<YString> HVFXTask::progressString() const
{
    // The order decides which text wins: running, then the task's own errorText, then cancelled,
    // done, and last the sentence of the code. With errorPath "/a" and kYResultFail the last step
    // gives "/a: error: the operation failed".
    if (!isFinished) return runningString();
    YSmartPtr<YString> format = YLocalizedString("error: %s", "[Desktop] FT Task - progress string; path precedes");
    if (errorText) return YString::stringWithFormat(format->UTF8String(), errorText->UTF8String());
    if (result == kYResultCancelled) return YLocalizedString("Canceled", kProgressContext);
    if (result == 0) return YLocalizedString("Done", kProgressContext);
    YSmartPtr<YString> error = YString::stringWithFormat(format->UTF8String(), HVFXErrorSentence(result)->UTF8String());
    if (!errorPath) return error;
    return YString::stringWithFormat("%s: %s", errorPath->UTF8String(), error->UTF8String());
}

const char* HVFXTask::imageNameForState(HVFXTaskState state)
{
    switch (state) {
    case kHVFXTaskStateSuccess: return "FXStateSuccessTemplate";
    case kHVFXTaskStateFailure: return "FXStateFailTemplate";
    case kHVFXTaskStateRunning: return "FXStateRunningTemplate";
    case kHVFXTaskStatePreparing: return "FXStatePreparingTemplate";
    case kHVFXTaskStateCopying: return "FXStateCopyingTemplate";
    }
    return nullptr;
}

YSmartPtr<YString> HVFXTask::pathWithSeparator(const YString* path, const YString* separator)
{
    if (!path) return YString::stringWithUTF8String("");
    YSmartPtr<YString> slash = YString::stringWithUTF8String("/");
    // Nothing to replace here, so the caller gets the very object passed in and must not change
    // it.
    if (!separator || separator->isEqualToString(slash.get())) return YSmartPtr<YString>(const_cast<YString*>(path));
    return path->stringByReplacingOccurrencesOfString(slash.get(), separator);
}

YSmartPtr<YString> HVFXTask::separatorForCode(uint16_t code)
{
    if (code == 0) code = '/';
    // High byte first, to match UTF16BE: code 0x5C becomes the bytes 00 5C, which read as "\". One
    // code unit is all that fits, so a character needing a surrogate pair cannot be given.
    const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xff)};
    return YString::stringWithBytes(bytes, sizeof bytes, kYStringEncodingUTF16BE);
}

YSmartPtr<YString> HVFXTask::shown(const YString* path) const
{
    return pathWithSeparator(path, separator.get());
}

void HVFXTask::fireEvent(const YString* text)
{
    // A handler may drop the last outside reference to the task; this one keeps it alive until the
    // handlers have returned.
    YSmartPtr<HVFXTask> hold(this);
    onEvent.call(this, const_cast<YString*>(text));
}

void HVFXTask::fireEventFormat(const char* key, const char* context, ...)
{
    YSmartPtr<YString> format = YLocalizedString(key, context);
    va_list arguments;
    va_start(arguments, context);
    // The translated text is the format, so each translation must keep the specifiers of its key
    // in the same order and of the same types as the arguments.
    YSmartPtr<YString> text = YString::stringWithFormatV(format->UTF8String(), arguments);
    va_end(arguments);
    fireEvent(text.get());
}

void HVFXTask::fireStateChanged()
{
    YSmartPtr<HVFXTask> hold(this);
    onStateChanged.call(this);
}

void HVFXTask::finish()
{
    // Only forgets the job, without cancelling it. The caller sets result, and errorPath or
    // errorText, before calling finish(), since the handlers read them during fireStateChanged().
    currentJob = nullptr;
    isFinished = true;
    fireStateChanged();
}

YSmartPtr<YString> HVFXErrorSentence(YResult code)
{
    const char* const context = "[Desktop] FT Task - error sentence";
    const char* text = nullptr;
    switch (code) {
    case kYResultOK: text = "no error"; break;
    case kYResultFail: text = "the operation failed"; break;
    case kYResultNotReady: text = "the connection to the remote computer is not ready"; break;
    case kYResultTimeout: text = "the remote computer did not answer in time"; break;
    case kYResultCancelled: text = "the transfer was cancelled"; break;
    case kYResultOverflow: text = "more data came than was announced"; break;
    case kYResultInvalidArguments: text = "the name is not allowed"; break;
    case kYResultIncomplete: text = "a file arrived incomplete"; break;
    case kYResultNotImplemented: text = "the remote computer does not support this"; break;
    case kYResultNotFound: text = "the remote computer no longer knows this operation"; break;
    case kYResultInsufficientData:
    case kYResultBadDescriptor: text = "the remote computer's answer could not be read"; break;
    case kYResultEOF:
    case kYResultSocketResetByPeer:
    case kYResultBrokenPipe:
    case kYResultSocketNotConnected: text = "the connection was interrupted"; break;
    // A code without a sentence of its own takes its reason text; when that is null, the number is
    // put into the general sentence below.
    default: text = YResultReason(code); break;
    }
    if (text) return YLocalizedString(text, context);
    YSmartPtr<YString> format = YLocalizedString("an unexpected error occurred (%d)", context);
    return YString::stringWithFormat(format->UTF8String(), static_cast<int>(code));
}

YSmartPtr<YString> HVFXTaskNameWithComponent(const char* key, const YString* path)
{
    // Owns the component's text until the name has been formatted. A null path leaves the brackets
    // empty, as in "Delete ()".
    YSmartPtr<YString> hold;
    const char* component = lastComponentText(path, hold);
    YSmartPtr<YString> base = YLocalizedString(key, "[Desktop] FT Task - name; path follows");
    return YString::stringWithFormat("%s (%s)", base->UTF8String(), component);
}

YSmartPtr<YString> HVFXTaskNameWithPaths(const char* key, const YArray* paths)
{
    uint64_t count = paths ? paths->count() : 0;
    // An empty or null list takes this way too, with a null path; two paths or more give, for
    // example, "Delete (3 items)".
    if (count < 2) {
        const YString* first = count ? YCastPtr<YString>(paths->objectAtIndex(0)) : nullptr;
        return HVFXTaskNameWithComponent(key, first);
    }
    YSmartPtr<YString> base = YLocalizedString(key, "[Desktop] FT Task - name; path follows");
    YSmartPtr<YString> items = YLocalizedString("(%llu items)", "[Desktop] FT Task - items count");
    // The cast matches %llu, as uint64_t is a different type on some platforms.
    YSmartPtr<YString> counted = YString::stringWithFormat(items->UTF8String(), static_cast<unsigned long long>(count));
    return YString::stringWithFormat("%s %s", base->UTF8String(), counted->UTF8String());
}
