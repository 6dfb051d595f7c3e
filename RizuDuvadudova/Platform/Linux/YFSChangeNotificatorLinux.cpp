/*
 * Watches one path with inotify and reports its changes through a run loop. Starting creates the
 * event queue, adds the watch and registers the queue with the loop; when the queue becomes
 * readable, the handler drains it and then notifies once per counted change. The queue handle
 * doubles as the started state, so it is set only after each step of starting has succeeded and
 * cleared on stopping.
 */
#include "RizuDuvadudova/Platform/Linux/YFSChangeNotificatorLinux.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YString.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

const YClassName YFSChangeNotificatorLinux::kClassName = "YFSChangeNotificatorLinux";

namespace {

const char* const kYFSChangeNotificatorLinuxTag = "YFSChangeNotificatorLinux";
// Writes to a file; for a folder, entries made, removed or renamed.
constexpr uint32_t kWatchedEvents = IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

YFSChangeNotificatorLinux::~YFSChangeNotificatorLinux()
{
    stop();
}

void* YFSChangeNotificatorLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YFSChangeNotificator::cast(name);
}

YResult YFSChangeNotificatorLinux::start(YRunLoop* runLoop)
{
    // A second start succeeds without effect: the loop given first stays in use, even if another
    // is passed now.
    if (queue_) return kYResultOK;
    if (!path_ || path_->length() == 0) return kYResultInvalidArguments;
    YSmartPtr<YRunLoop> loop = runLoop ? YSmartPtr<YRunLoop>(runLoop) : YRunLoop::mainRunLoop();
    if (!loop) return kYResultFail;
    // The descriptor must not block, because draining reads until nothing is left and would
    // otherwise stall the loop's thread on the last read.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return YResultPosix::lastError();
    YSmartPtr<YFileHandle> queue = YFileHandlePosix::fileHandleWithFileDescriptor(fd, true);
    // The result is taken from errno before the local handle is released on return, so closing
    // cannot overwrite it.
    if (::inotify_add_watch(fd, path_->fileSystemRepresentation(), kWatchedEvents) < 0)
        return YResultPosix::lastError();
    YSmartPtr<YRunLoop::SourceDelegate> delegate =
        YMakeSelectorMethod(this, &YFSChangeNotificatorLinux::onQueueEvent);
    YResult added = loop->addSource(queue.get(), delegate.get(), 1, kYFSChangeNotificatorLinuxTag);
    if (added != 0) return added;
    // Setting the members last keeps isStarted false after a failure above, so start can be tried
    // again.
    queue_ = queue;
    runLoop_ = loop;
    delegate_ = delegate;
    return kYResultOK;
}

void YFSChangeNotificatorLinux::stop()
{
    if (!queue_) return;
    // The source leaves the loop while its descriptor is still open; released first, the loop
    // would be watching a closed descriptor number.
    runLoop_->removeSource(queue_.get(), 1);
    // Releasing the handle closes the queue, and with it the watch.
    queue_ = nullptr;
    runLoop_ = nullptr;
    delegate_ = nullptr;
}

int64_t YFSChangeNotificatorLinux::drainEvents()
{
    alignas(inotify_event) char buffer[4096];
    int64_t changes = 0;
    for (;;) {
        // One read may return several records. With 48 bytes, a 16-byte header with len 16 takes
        // bytes 0 to 31, and a second with len 0 takes bytes 32 to 47, so the walk ends at 48.
        ssize_t got = ::read(queue_->fileDescriptor(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN means the queue is empty, the normal end. Any other error answers -1, and changes
        // counted so far are not reported.
        if (got < 0) return errno == EAGAIN ? changes : -1;
        if (got == 0) return changes;
        // Each record: the fixed header, then `len` bytes of name; a record that does not fit in
        // what was read ends the walk.
        for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
            inotify_event event;
            // Copying the header out avoids reading the structure through a pointer into a plain
            // character buffer.
            std::memcpy(&event, buffer + at, sizeof event);
            size_t size = sizeof(inotify_event) + event.len;
            if (at + size > static_cast<size_t>(got)) break;
            // An overflow record says that events were lost, so it counts as one change; other
            // records, such as the removal of the watch, do not count.
            if (event.mask & (kWatchedEvents | IN_Q_OVERFLOW)) ++changes;
            at += size;
        }
    }
}

void YFSChangeNotificatorLinux::onQueueEvent(YObject*, int32_t)
{
    if (!queue_) return;
    // A callback may drop the last outside reference; this one keeps the object alive until the
    // handler returns.
    YSmartPtr<YFSChangeNotificatorLinux> keep(this);
    int64_t changes = drainEvents();
    if (changes < 0) {
        YLog(kYFSChangeNotificatorLinuxTag, this, kYLogLevelWarn, "reading change events failed: %s.",
             YResultMessage(YResultPosix::lastError()));
        stop();
        return;
    }
    // A callback may call stop, which clears queue_ and ends the remaining notifications.
    for (int64_t i = 0; i < changes && queue_; ++i)
        notifyChange();
}
