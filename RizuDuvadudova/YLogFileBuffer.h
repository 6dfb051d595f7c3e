#pragma once
// Lines bound for a log file, gathered in memory and written in large pieces, so that a busy
// debug log costs a write call per 64 KiB rather than one per line.
//
// The buffers sit in a fixed pool that is never freed, each with the file descriptor it writes
// to: the crash handler writes what every buffer holds without a lock or an allocation, so no
// line logged before a crash is lost. One writer at a time appends to and flushes a buffer (the
// logger's mutex sees to that); the crash handler may read it at any moment. A child of fork
// starts with empty buffers: what its parent held is the parent's to write.

#include <atomic>
#include <cstddef>

class YLogFileBuffer {
public:
    static constexpr size_t kCapacity = 64 * 1024;
    static constexpr int kPoolSize = 16;

    // A free buffer of the pool writing to `fd`, or null when every one is taken (the caller then
    // writes its lines itself).
    static YLogFileBuffer* take(int fd);
    // Writes what the buffer holds and gives it back to the pool.
    void give();

    // Appends the bytes, writing first what the buffer holds when they do not fit; bytes longer
    // than the whole buffer are written straight after it. Failed writes are dropped.
    void append(const char* bytes, size_t length);
    // Writes what the buffer holds.
    void flush();
    bool isEmpty() const { return length_.load(std::memory_order_relaxed) == 0; }

    // Writes what every buffer of the pool holds: async-signal-safe, for the crash handler.
    static void flushAllForCrash();

private:
    // In the child of a fork, which would otherwise write its parent's lines again.
    static void dropAllAfterFork();
    static void writeAll(int fd, const char* bytes, size_t length);

    std::atomic<bool> taken_{false};
    std::atomic<int> fd_{-1};
    std::atomic<size_t> length_{0};
    char bytes_[kCapacity];
};
