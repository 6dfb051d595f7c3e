/*
 * Wraps one POSIX descriptor in a handle that can wait, read, write, seek, sync and close. The
 * static makers open a path or adopt a descriptor, and both ways end in setFileDescriptor, which
 * records whether the handle owns it. Public calls on an existing handle take mutex_ before they
 * use descriptor_, where -1 means closed. readDataToEndOfFile calls other locking methods while it
 * holds the lock, so the code relies on a re-entrant mutex. Only waitForData lets go of the lock
 * midway, through pollSlice, so that another thread can close the handle during a long wait.
 */
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

const YClassName YFileHandlePosix::kClassName = "YFileHandlePosix";

namespace {

constexpr double kLongestPollSlice = 0.5;
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
// O_TRUNC empties an existing file at the moment of opening, before anything is written.
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
// Without O_CREAT a missing file makes the open fail. O_APPEND sends each write to the current end
// of the file, whatever offset was set by a seek.
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CLOEXEC;

// Nanoseconds to seconds: 1500000000 becomes 1.5.
double monotonicSeconds()
{
    return static_cast<double>(YMonotonicNanoseconds()) / 1e9;
}

} // namespace

// Takes no lock, so no other thread may still be using the handle. The result of close is dropped
// here; a caller who needs it must call closeFile first.
YFileHandlePosix::~YFileHandlePosix()
{
    if (descriptor_ >= 0 && closeOnDestruction_) ::close(descriptor_);
}

void* YFileHandlePosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YFileHandle::cast(name);
}

// The errno result of a failed open is lost here and becomes null; the fileHandleFor... functions
// that return a YResult keep it.
YSmartPtr<YFileHandlePosix> YFileHandlePosix::openedHandle(const YString* path, int flags)
{
    YSmartPtr<YFileHandlePosix> handle = YMake<YFileHandlePosix>();
    return handle->openPath(path, flags) == 0 ? handle : nullptr;
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleForReadingAtPath(const YString* path)
{
    return openedHandle(path, kReadFlags);
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleForWritingAtPath(const YString* path)
{
    return openedHandle(path, kWriteFlags);
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleForAppendingAtPath(const YString* path)
{
    return openedHandle(path, kAppendFlags);
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleWithFileDescriptor(int32_t fd,
                                                                           bool closeOnDestruction)
{
    YSmartPtr<YFileHandlePosix> handle = YMake<YFileHandlePosix>();
    handle->setFileDescriptor(fd, closeOnDestruction);
    return handle;
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleWithStandardInput()
{
    return fileHandleWithFileDescriptor(0, false);
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleWithStandardOutput()
{
    return fileHandleWithFileDescriptor(1, false);
}

YSmartPtr<YFileHandlePosix> YFileHandlePosix::fileHandleWithStandardError()
{
    return fileHandleWithFileDescriptor(2, false);
}

// The 0644 matters only when O_CREAT makes a file, and the process umask is taken off it. `handle`
// is assigned after the open has succeeded, so a failure leaves the caller's old handle in place.
static YResult openInto(const YString* path, int flags, YSmartPtr<YFileHandle>& handle)
{
    if (!path) return kYResultInvalidArguments;
    int fd = ::open(path->fileSystemRepresentation(), flags, 0644);
    if (fd < 0) return YResultPosix::lastError();
    handle = YFileHandlePosix::fileHandleWithFileDescriptor(fd, true);
    return kYResultOK;
}

YResult YFileHandlePosix::fileHandleForReading(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return openInto(path, kReadFlags, handle);
}

YResult YFileHandlePosix::fileHandleForWriting(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return openInto(path, kWriteFlags, handle);
}

YResult YFileHandlePosix::fileHandleForAppending(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return openInto(path, kAppendFlags, handle);
}

YResult YFileHandlePosix::fileHandleForDescriptor(int32_t fd, YSmartPtr<YFileHandle>& handle,
                                                  bool closeOnDestruction)
{
    handle = fileHandleWithFileDescriptor(fd, closeOnDestruction);
    return kYResultOK;
}

// Opens the new file before setFileDescriptor lets go of the old one, so a failed open leaves the
// handle on its previous file.
YResult YFileHandlePosix::openPath(const YString* path, int flags)
{
    if (!path) return kYResultInvalidArguments;
    int fd = ::open(path->fileSystemRepresentation(), flags, 0644);
    if (fd < 0) return YResultPosix::lastError();
    setFileDescriptor(fd, true);
    return kYResultOK;
}

// This and the next two methods fold each errno result of openPath into kYResultFail.
YResult YFileHandlePosix::openForReading(const YString* path)
{
    return openPath(path, kReadFlags) == 0 ? kYResultOK : kYResultFail;
}

YResult YFileHandlePosix::openForWriting(const YString* path)
{
    return openPath(path, kWriteFlags) == 0 ? kYResultOK : kYResultFail;
}

YResult YFileHandlePosix::openForAppending(const YString* path)
{
    return openPath(path, kAppendFlags) == 0 ? kYResultOK : kYResultFail;
}

void YFileHandlePosix::setFileDescriptor(int32_t fd, bool closeOnDestruction)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Setting the same number again must not close it, or the handle would be left holding a dead
    // descriptor. A borrowed descriptor is dropped without being closed.
    if (descriptor_ >= 0 && closeOnDestruction_ && descriptor_ != fd) ::close(descriptor_);
    descriptor_ = fd;
    closeOnDestruction_ = closeOnDestruction;
}

// One poll of at most one slice on a private duplicate of the descriptor, so that a close by
// another thread meanwhile can never make the poll watch an unrelated file that reused the number.
YResult YFileHandlePosix::pollSlice(int timeoutMilliseconds, short& events)
{
    // Must be entered with mutex_ held exactly once: the unlock below has to free it really, or a
    // close from another thread would wait for the whole slice.
    int watched = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (watched < 0) {
        // No duplicate could be made; POLLNVAL makes waitForData end with kYResultFail.
        events = POLLNVAL;
        return kYResultOK;
    }
    mutex_.unlock();
    pollfd entry{watched, POLLIN, 0};
    int polled = ::poll(&entry, 1, timeoutMilliseconds);
    // Saved at once, because the close and the lock that follow may change errno.
    int pollError = errno;
    ::close(watched);
    mutex_.lock();
    if (polled < 0) {
        events = 0;
        // A signal is no failure: with events at 0 the caller works out the time left and polls
        // again.
        return pollError == EINTR ? kYResultOK : YResultPosix::resultFromErrno(pollError);
    }
    events = polled > 0 ? entry.revents : 0;
    return kYResultOK;
}

YResult YFileHandlePosix::waitForData(double timeoutSeconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (descriptor_ < 0) return kYResultNotReady;
    double start = monotonicSeconds();
    short events = 0;
    for (;;) {
        double remaining = std::max(0.0, timeoutSeconds - (monotonicSeconds() - start));
        // A timeout of 1.2 s gives slices of about 500, 500 and 200 ms. The cap also keeps a huge
        // timeout within int. Less than 1 ms left truncates to 0, a poll that returns at once.
        int milliseconds = static_cast<int>(std::min(kLongestPollSlice, remaining) * 1000.0);
        YResult polled = pollSlice(milliseconds, events);
        if (polled != 0) return polled;
        // The lock was free during the poll, so another thread may have closed the handle; the
        // waiter notices after one slice at the latest, about half a second.
        if (descriptor_ < 0) return kYResultCancelled;
        if (events != 0) break;
        // Tested after the poll, so a timeout of 0 or less still looks once for data.
        if (monotonicSeconds() - start >= timeoutSeconds) return kYResultSocketEmpty;
    }
    // POLLIN goes first: a pipe whose writer has gone but which still holds bytes reports POLLIN
    // with POLLHUP, and those bytes must be read before the end is reported.
    if (events & POLLIN) return kYResultOK;
    if (events & (POLLERR | POLLNVAL)) return kYResultFail;
    if (events & POLLHUP) return kYResultEOF;
    return kYResultOK;
}

YResult YFileHandlePosix::readData(void* buffer, uint64_t size, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (descriptor_ < 0) return kYResultFail;
    // read returns a signed count, so a larger request could not be reported back.
    size = std::min<uint64_t>(size, SSIZE_MAX);
    ssize_t got;
    do
        got = ::read(descriptor_, buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) return YResultPosix::lastError();
    if (count) *count = static_cast<uint64_t>(got);
    return got == 0 ? kYResultEOF : kYResultOK;
}

// Repeats until all bytes are stored, since write may take fewer than asked: of 10 bytes it may
// take 4, and the next round offers 6 from offset 4. On failure `count` still tells how many went
// out.
YResult YFileHandlePosix::writeData(const void* bytes, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (count) *count = 0;
    if (descriptor_ < 0) return kYResultFail;
    const auto* next = static_cast<const uint8_t*>(bytes);
    uint64_t written = 0;
    YResult result = kYResultOK;
    while (written < length) {
        ssize_t put = ::write(descriptor_, next + written, std::min<uint64_t>(length - written, SSIZE_MAX));
        if (put < 0 && errno == EINTR) continue;
        // A write that stores nothing would repeat for ever.
        if (put <= 0) {
            result = kYResultFail;
            break;
        }
        written += static_cast<uint64_t>(put);
    }
    if (count) *count = written;
    return result;
}

// Moves the position to the end and returns it, which is the file's size; -1 when closed or when
// the descriptor cannot seek, such as a pipe.
int64_t YFileHandlePosix::seekToEndOfFile()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (descriptor_ < 0) return -1;
    return ::lseek(descriptor_, 0, SEEK_END);
}

YResult YFileHandlePosix::seekToFileOffset(uint64_t offset)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // off_t is signed, so an offset above INT64_MAX would turn negative in the cast.
    if (descriptor_ < 0 || offset > static_cast<uint64_t>(INT64_MAX)) return kYResultFail;
    return ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0 ? kYResultFail : kYResultOK;
}

int64_t YFileHandlePosix::offsetInFile()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (descriptor_ < 0) return -1;
    return ::lseek(descriptor_, 0, SEEK_CUR);
}

// Reads from the current position, not from the start of the file. Null when nothing is left, on
// an error, or when the descriptor cannot seek.
YSmartPtr<YMutableData> YFileHandlePosix::readDataToEndOfFile()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    int64_t start = offsetInFile();
    int64_t end = seekToEndOfFile();
    if (start < 0 || end < 0) return nullptr;
    // Finding the end moved the position, so it is put back before reading, and also before the
    // early return for an empty rest.
    if (::lseek(descriptor_, start, SEEK_SET) < 0 || end <= start) return nullptr;
    // Position 100 in a file of 350 bytes gives 250. One call returns at most INT32_MAX bytes; the
    // position then stands after them, so another call can go on.
    uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(end - start), INT32_MAX);
    YSmartPtr<YMutableData> data = YMutableData::dataWithLength(wanted);
    if (!data || data->length() != wanted) return nullptr;
    auto* bytes = static_cast<uint8_t*>(data->mutableBytes());
    uint64_t total = 0;
    while (total < wanted) {
        uint64_t got = 0;
        YResult result = readData(bytes + total, wanted - total, &got);
        // The file may have become shorter since its end was measured; what was read is kept and
        // the buffer is cut to it below.
        if (result == kYResultEOF) break;
        if (result != 0) return nullptr;
        total += got;
    }
    if (total == 0) return nullptr;
    data->setLength(total);
    return data;
}

YResult YFileHandlePosix::synchronizeFile()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (descriptor_ < 0) return kYResultFail;
    return ::fsync(descriptor_) == 0 ? kYResultOK : YResultPosix::lastError();
}

// Closes a borrowed descriptor too: closeOnDestruction_ counts only for the destructor and for
// replacement. A second call finds -1 and returns kYResultFail.
YResult YFileHandlePosix::closeFile()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (descriptor_ < 0) return kYResultFail;
    // Linux releases the descriptor even when close reports an error, so it is forgotten either
    // way: closing the number again could close a file opened meanwhile by another thread.
    int closed = ::close(descriptor_);
    int error = errno;
    descriptor_ = -1;
    return closed == 0 ? kYResultOK : YResultPosix::resultFromErrno(error);
}

// The number is only a snapshot: once the lock is released, another thread may close or replace
// it.
int32_t YFileHandlePosix::fileDescriptor() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return descriptor_;
}
