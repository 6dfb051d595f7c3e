#pragma once
// Keeps the newest lines in memory (for crash reports): every record of its level (the shared
// logger sets it to what its other outputs write, info at most), with all four fields,
// one string per line without newline, oldest first. The same lines also go, as they are
// written, into a text ring of fixed size, which a fatal signal's handler reads without a lock
// and without allocating (copyKeptText).

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class YLoggerOutputMemory : public YLoggerOutput {
    Y_DECLARE_CLASS_NAME()
public:
    // The ring's size, and the longest line it keeps whole (a longer one is cut there).
    static constexpr size_t kKeptTextBytes = 64 * 1024;
    static constexpr size_t kKeptLineBytes = 1024;

    // At most `maximumLineCount` lines are kept (0 or less: no limit).
    explicit YLoggerOutputMemory(int64_t maximumLineCount);
    void* cast(YClassName name) const override;

    void write(const YLogRecord& record) override;

    // What the ring keeps of each line instead of the line itself: a layer above removes what
    // names the user and the computers they reach before the text can go into a crash report.
    // Process-wide; none (the default) keeps the lines as they are.
    using KeptLineFilter = std::string (*)(const std::string& line);
    static void setKeptLineFilter(KeptLineFilter filter);

    int64_t maximumLineCount() const { return maximumLineCount_; }
    // A copy of the lines as they are now; take it under the logger's mutex (YLogger::memoryLines).
    YSmartPtr<YArray> lines() const;
    // The newest whole lines of the ring (at most maximumLineCount), oldest first, each ending in
    // a newline, into `out`; the bytes written. Async-signal-safe: no lock, no allocation. A line
    // being written at that moment may be missing.
    size_t copyKeptText(char* out, size_t capacity) const;

private:
    void keep(const std::string& line);
    char keptAt(uint64_t position) const { return kept_[position % kKeptTextBytes].load(std::memory_order_relaxed); }
    // Where the kept text worth copying starts: past the bytes a writer may be overwriting, at a
    // line's start, and no more than maximumLineCount lines before `end`.
    uint64_t keptStart(uint64_t end) const;

    int64_t maximumLineCount_;
    YSmartPtr<YMutableArray> lines_;
    std::string line_;
    // Written under the logger's mutex, one writer at a time; read by the crash handler at any time.
    std::unique_ptr<std::atomic<char>[]> kept_;
    std::atomic<uint64_t> keptEnd_{0};
};
