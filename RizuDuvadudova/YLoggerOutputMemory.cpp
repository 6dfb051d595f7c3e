/*
 * Keeps recent log lines twice: as strings in lines_, for ordinary callers, and as bytes in the
 * ring kept_, for a crash handler that can take no lock. write fills both and relies on the
 * logger's mutex to have one writer at a time. copyKeptText reads the ring through atomics alone,
 * using keptEnd_ to learn how far it is filled.
 */
#include "RizuDuvadudova/YLoggerOutputMemory.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

const YClassName YLoggerOutputMemory::kClassName = "YLoggerOutputMemory";

namespace {

std::atomic<YLoggerOutputMemory::KeptLineFilter> g_keptLineFilter{nullptr};

} // namespace

void YLoggerOutputMemory::setKeptLineFilter(KeptLineFilter filter)
{
    g_keptLineFilter.store(filter);
}

YLoggerOutputMemory::YLoggerOutputMemory(int64_t maximumLineCount)
    : YLoggerOutput(kYLogLevelInfo), maximumLineCount_(maximumLineCount), lines_(YMutableArray::array()),
      kept_(new std::atomic<char>[kKeptTextBytes])
{
    showDate = true;
    showThreadId = true;
    showTag = true;
}

void* YLoggerOutputMemory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutput::cast(name);
}

void YLoggerOutputMemory::write(const YLogRecord& record)
{
    if (!shows(record)) return;
    line_.clear();
    appendLine(record, line_);
    // The filter sees no more than the ring keeps of a line: its patterns never run over more.
    if (KeptLineFilter filter = g_keptLineFilter.load())
        keep(filter(line_.size() < kKeptLineBytes ? line_ : line_.substr(0, kKeptLineBytes - 1)));
    else
        keep(line_);
    YSmartPtr<YString> text = YString::stringWithBytes(line_.data(), line_.size(), kYStringEncodingUTF8);
    // Such a line is missing from the list only; the ring already has it.
    if (!text) return;
    lines_->addObject(text);
    // A maximum of 0 or less means no limit, here and in keptStart.
    while (maximumLineCount_ > 0 && int64_t(lines_->count()) > maximumLineCount_)
        lines_->removeObjectAtIndex(0);
}

YSmartPtr<YArray> YLoggerOutputMemory::lines() const
{
    return YArray::arrayWithArray(lines_);
}

void YLoggerOutputMemory::keep(const std::string& line)
{
    const uint64_t end = keptEnd_.load(std::memory_order_relaxed);
    const size_t length = line.size() < kKeptLineBytes ? line.size() : kKeptLineBytes - 1;
    for (size_t i = 0; i < length; ++i) kept_[(end + i) % kKeptTextBytes].store(line[i], std::memory_order_relaxed);
    kept_[(end + length) % kKeptTextBytes].store('\n', std::memory_order_relaxed);
    // keptEnd_ counts all bytes ever written and is not wrapped; only the index is. Stored last
    // with release, so a reader that loads it with acquire finds the bytes before it in place.
    keptEnd_.store(end + length + 1, std::memory_order_release);
}

uint64_t YLoggerOutputMemory::keptStart(uint64_t end) const
{
    // A line being written overwrites at most kKeptLineBytes of the oldest text.
    const uint64_t span = kKeptTextBytes - kKeptLineBytes;
    uint64_t start = end > span ? end - span : 0;
    if (start > 0) {
        // The first line may have lost its beginning: it starts after the next newline.
        while (start < end && keptAt(start) != '\n') ++start;
        if (start < end) ++start;
    }
    if (maximumLineCount_ <= 0) return start;
    int64_t lines = 0;
    uint64_t at = end;
    while (at > start) {
        // Stops at the newline that ends the line before the wanted ones. With a maximum of 2 and
        // "a\nb\nc\n", the third newline met going back is the one after "a", so the text starts
        // at "b".
        if (keptAt(at - 1) == '\n' && lines++ == maximumLineCount_) break;
        --at;
    }
    return at;
}

size_t YLoggerOutputMemory::copyKeptText(char* out, size_t capacity) const
{
    if (!out || capacity == 0) return 0;
    const uint64_t end = keptEnd_.load(std::memory_order_acquire);
    uint64_t start = keptStart(end);
    if (end - start > capacity) {
        // Too much for the room: the newest lines that fit, from a line's start.
        start = end - capacity;
        while (start < end && keptAt(start) != '\n') ++start;
        // With "a\nb\nc\n" and room for 5 bytes, the search starts at the newline after "a" and
        // "b\nc\n" is copied.
        if (start < end) ++start;
    }
    size_t written = 0;
    for (uint64_t at = start; at < end; ++at) out[written++] = keptAt(at);
    // No NUL is added, so the caller must go by this count.
    return written;
}
