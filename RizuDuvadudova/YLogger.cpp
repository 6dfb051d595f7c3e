#include "RizuDuvadudova/YLogger.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YFormat.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

const YClassName YLogger::kClassName = "YLogger";

namespace {

struct SharedLogger {
    std::recursive_mutex mutex;
    YSmartPtr<YLogger> logger;
    bool exitHandlerRegistered = false;
};

// Never destroyed: records logged from exit handlers and late threads still find it.
SharedLogger& shared()
{
    static SharedLogger* made = new SharedLogger;
    return *made;
}

// The shared logger's memory output, for the crash handler. Every output ever put here stays
// alive for good (they are few), so the handler never reads one that has gone.
std::atomic<YLoggerOutputMemory*> g_keptOutput{nullptr};

void publishKeptOutput(YLoggerOutputMemory* output)
{
    static std::vector<YSmartPtr<YLoggerOutputMemory>>* published = new std::vector<YSmartPtr<YLoggerOutputMemory>>;
    std::lock_guard<std::recursive_mutex> guard(shared().mutex);
    if (output) published->emplace_back(output);
    g_keptOutput.store(output, std::memory_order_release);
}

uint32_t currentThreadId()
{
    thread_local uint32_t id = uint32_t(gettid());
    return id;
}

} // namespace

YLogger::YLogger()
{
    setConsoleOutput(YMake<YLoggerOutputDebug>(YConsoleTextOutput(), kYLogLevelInfo, false, false));
    setSystemLogLevel(kYLogLevelWarn);
}

YLogger::~YLogger() = default;

void* YLogger::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLogSink::cast(name);
}

YSmartPtr<YLogger> YLogger::sharedLogger()
{
    SharedLogger& s = shared();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    if (!s.logger) {
        s.logger = YMake<YLogger>();
        if (!s.exitHandlerRegistered) {
            s.exitHandlerRegistered = true;
            std::atexit(&YLogger::releaseSharedLogger);
        }
    }
    return s.logger;
}

void YLogger::releaseSharedLogger()
{
    SharedLogger& s = shared();
    YSmartPtr<YLogger> released;
    {
        std::lock_guard<std::recursive_mutex> guard(s.mutex);
        if (!s.logger) return;
        if (s.logger->retainCount() > 1 && YLibraryVerbosity() > 2)
            YConsolePrint("[YLogger] warn clean with retain count > 1");
        released = std::move(s.logger);
        g_keptOutput.store(nullptr, std::memory_order_release);
    }
    // Written out even when someone still holds the logger past the exit handlers.
    released->flush();
    // Outputs close their files outside the shared mutex.
}

bool YLogger::isSharedLogger(const YLogSink* sink)
{
    if (!sink) return false;
    SharedLogger& s = shared();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    return s.logger.get() == sink;
}

template <class T> void YLogger::replaceOutput(YSmartPtr<T>& place, T* output)
{
    YSmartPtr<T> previous;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        if (place) removeOutput(place);
        previous = std::move(place);
        place = output;
        if (output) outputs_.emplace_back(output);
        updateHighestLevel();
    }
}

void YLogger::removeOutput(const YLoggerOutput* output)
{
    auto found =
        std::find_if(outputs_.begin(), outputs_.end(),
                     [output](const YSmartPtr<YLoggerOutput>& each) { return each.get() == output; });
    if (found != outputs_.end()) outputs_.erase(found);
}

void YLogger::updateHighestLevel()
{
    int32_t highest = 0;
    for (const YSmartPtr<YLoggerOutput>& output : outputs_)
        if (output.get() != memory_.get()) highest = std::max(highest, output->level);
    // The lines kept for a crash report are those the logger really wrote, never its debug
    // lines: they may name users, hosts and paths, and nobody asked for them.
    if (memory_) memory_->level = std::min(highest, kYLogLevelInfo);
    highestLevel_.store(highest, std::memory_order_relaxed);
}

void YLogger::setConsoleOutput(YLoggerOutputDebug* output)
{
    replaceOutput(console_, output);
}

void YLogger::setStdErrOutput(YLoggerOutputStdErr* output)
{
    replaceOutput(stdErr_, output);
}

void YLogger::setStdOutOutput(YLoggerOutputStdOut* output)
{
    replaceOutput(stdOut_, output);
}

void YLogger::setSystemLogLevel(int32_t level)
{
    YSmartPtr<YLoggerOutputOSLog> output = level > 0 ? YMake<YLoggerOutputOSLog>(level) : nullptr;
    replaceOutput(systemLog_, output.get());
}

void YLogger::setMemoryLineCount(int64_t count)
{
    YSmartPtr<YLoggerOutputMemory> output = count > 0 ? YMake<YLoggerOutputMemory>(count) : nullptr;
    if (isSharedLogger(this)) publishKeptOutput(output.get());
    replaceOutput(memory_, output.get());
}

size_t YLogger::copyKeptText(char* out, size_t capacity)
{
    const YLoggerOutputMemory* output = g_keptOutput.load(std::memory_order_acquire);
    return output ? output->copyKeptText(out, capacity) : 0;
}

YSmartPtr<YArray> YLogger::memoryLines()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return memory_ ? memory_->lines() : nullptr;
}

void YLogger::flush()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        YSmartPtr<YLoggerOutput> output = outputs_[i];
        output->flush();
    }
}

YResult YLogger::addOutput(YLoggerOutput* output)
{
    if (!output) return -5;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    outputs_.emplace_back(output);
    updateHighestLevel();
    return 0;
}

void YLogger::muteTag(const YString* tag)
{
    if (!tag) return;
    YSmartPtr<YString> kept = YCast<YString>(tag->copy());
    if (!kept) return;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!mutedTags_) mutedTags_ = YMutableSet::set();
    mutedTags_->addObject(kept);
}

std::vector<YSmartPtr<YLoggerOutput>> YLogger::outputs()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return outputs_;
}

bool YLogger::isMuted(const char* tag) const
{
    if (!tag || !mutedTags_ || mutedTags_->count() == 0) return false;
    YSmartPtr<YString> text = YString::stringWithUTF8String(tag);
    return text && mutedTags_->containsObject(text);
}

namespace {

// Each thread formats its records into a string and a UTF-8 text of its own, kept from one record
// to the next, so a line costs no allocation once they have grown. A record logged while one is
// being formatted or written (a description that logs) gets fresh ones, as does a record logged
// once the thread's own have gone at its exit.
thread_local bool t_logScratchGone = false;
struct YLoggerScratch {
    YSmartPtr<YMutableString> text = YMutableString::string();
    std::string utf8;
    bool inUse = false;
    ~YLoggerScratch() { t_logScratchGone = true; }
};
thread_local YLoggerScratch t_logScratch;

// The string's UTF-8 text into `out`: ASCII is copied unit by unit, anything else is the string's
// own conversion. False when the string has no UTF-8 form.
bool copyUTF8(const YString* text, std::string& out)
{
    const YUniChar* units = text->UTF16String();
    const uint64_t length = text->length();
    out.resize(size_t(length));
    for (uint64_t i = 0; i < length; ++i) {
        if (units[i] >= 0x80) {
            const char* utf8 = text->UTF8String();
            if (!utf8) return false;
            out.assign(utf8);
            return true;
        }
        out[size_t(i)] = char(units[i]);
    }
    return true;
}

} // namespace

void YLogger::logv(int32_t level, const char* tag, const void* context, const char* format, va_list arguments)
{
    if (!format || level > highestLevel_.load(std::memory_order_relaxed)) return;
    YLoggerScratch* scratch = !t_logScratchGone && !t_logScratch.inUse ? &t_logScratch : nullptr;
    YSmartPtr<YString> fresh;
    std::string freshUTF8;
    const YString* message = nullptr;
    std::string* utf8 = scratch ? &scratch->utf8 : &freshUTF8;
    if (scratch && scratch->text) {
        scratch->inUse = true;
        scratch->text->removeAllCharacters();
        YFormatV(scratch->text.get(), format, arguments);
        message = scratch->text.get();
    } else {
        fresh = YString::stringWithFormatV(format, arguments);
        message = fresh.get();
    }
    YLogRecord record;
    record.level = level;
    record.time = YCurrentTimeSinceReferenceDate();
    record.tag = tag;
    record.context = context;
    record.message = message;
    if (message && copyUTF8(message, *utf8)) {
        record.messageUTF8 = utf8->c_str();
        record.messageLength = utf8->size();
    }
    record.threadId = currentThreadId();
    writeRecord(record);
    if (scratch) {
        scratch->inUse = false;
        // An exceptional message is not kept for ever.
        if (utf8->capacity() > 64 * 1024) std::string().swap(*utf8);
        if (scratch->text->length() > 64 * 1024) scratch->text = YMutableString::string();
    }
}

void YLogger::writeRecord(const YLogRecord& record)
{
    const char* tag = record.tag;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (isMuted(tag)) return;
    // A write may log in turn (the recursive mutex lets it); the output being written is held
    // so that such a nested call cannot release it underneath.
    bool held = false;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        YSmartPtr<YLoggerOutput> output = outputs_[i];
        output->write(record);
        held = held || output->holdsLines();
    }
    if (held) flushThread_.lineHeld();
}

void YLogger::log(int32_t level, const char* tag, const void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logv(level, tag, context, format, arguments);
    va_end(arguments);
}

void YLogger::logInfo(const char* tag, const void* context, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logv(kYLogLevelInfo, tag, context, format, arguments);
    va_end(arguments);
}

void YLogger::logv(const char* tag, const void* context, int32_t level, const char* format, va_list arguments)
{
    logv(level, tag, context, format, arguments);
}
