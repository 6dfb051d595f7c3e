/*
 * Runs a fixed set of log buffers: a writer claims one with take(), appends to it and returns it
 * with give(), which writes out the rest. Claim, descriptor and length are atomics, so the crash
 * path can scan the pool without a lock.
 */
#include "RizuDuvadudova/YLogFileBuffer.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// Zero-filled static storage: a buffer costs memory only once it is written to.
YLogFileBuffer g_logFileBuffers[YLogFileBuffer::kPoolSize];

} // namespace

void YLogFileBuffer::dropAllAfterFork()
{
    // Only the lengths are cleared; buffers taken by the parent stay taken in the child and keep
    // their descriptors.
    for (YLogFileBuffer& buffer : g_logFileBuffers)
        buffer.length_.store(0, std::memory_order_relaxed);
}

YLogFileBuffer* YLogFileBuffer::take(int fd)
{
    if (fd < 0) return nullptr;
    // A child of fork must not write its parent's lines a second time.
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &YLogFileBuffer::dropAllAfterFork); });
    for (YLogFileBuffer& buffer : g_logFileBuffers) {
        bool expected = false;
        // The exchange lets a single thread win a free buffer; a loser tries the next one.
        if (!buffer.taken_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
        buffer.length_.store(0, std::memory_order_relaxed);
        // Set after the length is zeroed, because a descriptor of 0 or more makes the crash path
        // write this buffer.
        buffer.fd_.store(fd, std::memory_order_release);
        return &buffer;
    }
    return nullptr;
}

void YLogFileBuffer::give()
{
    // The flush still needs the descriptor, and the claim is released last so that the -1 cannot
    // overwrite a new owner's descriptor.
    flush();
    fd_.store(-1, std::memory_order_release);
    taken_.store(false, std::memory_order_release);
}

void YLogFileBuffer::append(const char* bytes, size_t length)
{
    size_t held = length_.load(std::memory_order_relaxed);
    // With 65000 bytes held, 1000 more would pass 65536, so the held bytes go out first and the
    // new ones start at 0.
    if (held + length > kCapacity) {
        flush();
        held = 0;
    }
    // Such a length has already caused the flush above, so the file keeps the order of the lines.
    if (length > kCapacity) {
        writeAll(fd_.load(std::memory_order_relaxed), bytes, length);
        return;
    }
    std::memcpy(bytes_ + held, bytes, length);
    // Published after the bytes, so the crash handler never writes bytes not yet copied.
    length_.store(held + length, std::memory_order_release);
}

void YLogFileBuffer::flush()
{
    const size_t held = length_.load(std::memory_order_relaxed);
    if (!held) return;
    writeAll(fd_.load(std::memory_order_relaxed), bytes_, held);
    // Reset only after the write, so a crash in between may repeat lines but does not drop them.
    length_.store(0, std::memory_order_release);
}

void YLogFileBuffer::flushAllForCrash()
{
    for (YLogFileBuffer& buffer : g_logFileBuffers) {
        const int fd = buffer.fd_.load(std::memory_order_acquire);
        if (fd < 0) continue;
        const size_t held = buffer.length_.load(std::memory_order_acquire);
        if (held > kCapacity) continue;
        writeAll(fd, buffer.bytes_, held);
        buffer.length_.store(0, std::memory_order_release);
    }
}

void YLogFileBuffer::writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0 && fd >= 0) {
        const ssize_t put = ::write(fd, bytes, length);
        // An interrupted write is retried and a short one continues with the remaining bytes;
        // another failure drops the rest.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        bytes += put;
        length -= size_t(put);
    }
}
