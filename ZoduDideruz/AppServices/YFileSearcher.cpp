/*
 * Searches the given paths for names with a wanted extension on a background thread and hands the
 * finds over in batches. start() makes the thread, which copies the settings under the mutex and
 * then works from that copy: searchPath() sorts out missing paths and plain files, and
 * walkFolder() goes through folders. Finds gather in results_ until deliverBatch() passes them to
 * the handlers. Stopping is cooperative: the thread is marked cancelled and notices it between
 * paths and between folders, so a large folder is listed to its end first.
 */
#include "ZoduDideruz/AppServices/YFileSearcher.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

const YClassName YFileSearcher::kClassName = "YFileSearcher";

namespace {

const char* const kYFileSearcherTag = "YFileSearcher";

void fileSearcherLog(const YFileSearcher* searcher, const char* format, const char* argument = nullptr)
{
    YLog(kYFileSearcherTag, searcher, kYLogLevelDebug, format, argument);
}

// Used for a search path that is itself a file; the names met in a walk go through the UTF-8
// variant, which needs no string object per name. An item that is not a string is passed over.
bool fileSearcherMatches(const YString* path, const YArray* filters)
{
    YSmartPtr<YString> extension = path->pathExtension();
    if (!extension || !filters) return false;
    for (uint64_t i = 0; i < filters->count(); ++i) {
        YString* filter = YCastPtr<YString>(filters->objectAtIndex(i));
        if (filter && filter->isEqualToString(extension)) return true;
    }
    return false;
}

// The extension of a name as pathExtension gives it (after the last dot, else empty), in UTF-8.
const char* fileSearcherExtension(const char* name)
{
    // "b.PNG" gives PNG and "a.tar.gz" gives gz; the result points into name and lives no longer
    // than it.
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : "";
}

bool fileSearcherMatchesUTF8(const char* extension, const std::vector<std::string>& filters)
{
    for (const std::string& filter : filters)
        if (filter == extension) return true;
    return false;
}

// The device and inode of a folder, through links; false when it cannot be read.
bool fileSearcherIdentity(const YString* path, std::pair<uint64_t, uint64_t>* identity)
{
    // stat follows links, so a link and the folder it leads to give the same pair, which is what
    // lets the walk recognise a folder reached by another route.
    struct stat info;
    const char* name = path->fileSystemRepresentation();
    if (!name || stat(name, &info) != 0) return false;
    *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    return true;
}

} // namespace

// One search's own copy of the settings, read without the mutex once filled. It holds the search's
// thread as well, so that the walk asks its own thread about cancellation even if thread_ has been
// replaced since.
struct YFileSearcher::Settings {
    YSmartPtr<YArray> paths;
    YSmartPtr<YArray> filters;
    bool recursive = false;
    double interval = 1.0;
    uint64_t maxBatchSize = 0;
    YSmartPtr<YThread> thread;
    // The filters in UTF-8, for the names of a walk.
    std::vector<std::string> filterBytes;
};

YFileSearcher::YFileSearcher()
{
    fileSearcherLog(this, "ctor.");
}

YFileSearcher::~YFileSearcher()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    fileSearcherLog(this, "dtor.");
    // The handlers go before the wait, so a batch that the ending thread still delivers finds none
    // to call.
    startedCallbacks.clear();
    finishedCallbacks.clear();
    resultsCallbacks.clear();
    stopThread(lock);
}

void* YFileSearcher::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YFileSearcher::start()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (running_) {
        fileSearcherLog(this, "started already.");
        return;
    }
    fileSearcherLog(this, "start.");
    // A search stopped from a handler may still have its thread winding down with running_ already
    // false. It is waited for here, before running_ becomes true, because the old thread sets
    // running_ to false on its way out.
    stopThread(lock);
    running_ = true;
    // The mutex stays held until start() returns, so the new thread, which needs it to copy the
    // settings, finds thread_ already set.
    thread_ = YThread::threadWithTarget(YMakeSelector(this, &YFileSearcher::searchThreadMain), "YFileSearcherThread");
    if (thread_->start() < 0) {
        thread_ = nullptr;
        running_ = false;
    }
}

void YFileSearcher::stop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    fileSearcherLog(this, "stop.");
    stopThread(lock);
    running_ = false;
}

bool YFileSearcher::isSearching() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Asks the thread and not running_: a cancelled search counts as over even while its thread is
    // still finishing a folder.
    return thread_ && !thread_->isCancelled() && !thread_->isFinished();
}

// With the mutex held; it is let go while the thread ends, so the thread can finish its locked
// steps. On the search thread itself (a handler called there) the thread is only cancelled: it
// cannot wait for its own end.
void YFileSearcher::stopThread(std::unique_lock<YMutexInline>& lock)
{
    if (!thread_) return;
    fileSearcherLog(this, "stopping search thread.");
    // This reference keeps the thread object alive through the join, while the mutex is free and
    // thread_ may change.
    YSmartPtr<YThread> thread = thread_;
    thread->cancel();
    if (YThread::currentThread() == thread) return;
    lock.unlock();
    thread->join();
    lock.lock();
    // Another call may have put a new thread here while the mutex was free; that one must not be
    // dropped.
    if (thread_ == thread) thread_ = nullptr;
    fileSearcherLog(this, "search thread stopped.");
}

void YFileSearcher::setResultInterval(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    resultInterval_ = seconds < kMinimumResultInterval ? kMinimumResultInterval : seconds;
}

double YFileSearcher::resultInterval() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return resultInterval_;
}

void YFileSearcher::setPaths(const YArray* paths)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Null leaves no array at all, where setFilters() turns null into an empty one; the search
    // treats missing and empty paths alike.
    paths_ = paths ? YArray::arrayWithArray(paths) : nullptr;
}

YSmartPtr<YArray> YFileSearcher::paths() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return paths_;
}

void YFileSearcher::setFilters(const YArray* filters)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    filters_ = filters ? YMutableArray::arrayWithArray(filters) : YMutableArray::array();
}

void YFileSearcher::addFilter(const YString* extension)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!filters_) filters_ = YMutableArray::array();
    if (extension) filters_->addObject(const_cast<YString*>(extension));
}

YSmartPtr<YArray> YFileSearcher::filters() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A copy, since addFilter() changes filters_ in place; paths_ is only ever swapped for another
    // array, so paths() can hand it out as it is.
    return filters_ ? YArray::arrayWithArray(filters_) : nullptr;
}

void YFileSearcher::setRecursive(bool recursive)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    recursive_ = recursive;
}

bool YFileSearcher::isRecursive() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return recursive_;
}

void YFileSearcher::setMaxBatchSize(uint64_t count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    maxBatchSize_ = count;
}

uint64_t YFileSearcher::maxBatchSize() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return maxBatchSize_;
}

// ---- the search thread ----

void YFileSearcher::searchThreadMain()
{
    fileSearcherLog(this, "thread main.");
    // The first result interval counts from here. The variable belongs to this thread and travels
    // by pointer, so it needs no lock.
    uint64_t lastBatch = YMonotonicMicroseconds();
    Settings settings;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        settings.paths = paths_;
        // A copy, so filters added while the search runs do not race with it.
        settings.filters = filters_ ? YArray::arrayWithArray(filters_) : YArray::array();
        settings.recursive = recursive_;
        settings.interval = resultInterval_;
        settings.maxBatchSize = maxBatchSize_;
        settings.thread = thread_;
    }
    for (uint64_t i = 0; i < settings.filters->count(); ++i) {
        YString* filter = YCastPtr<YString>(settings.filters->objectAtIndex(i));
        const char* bytes = filter ? filter->UTF8String() : nullptr;
        if (bytes) settings.filterBytes.emplace_back(bytes);
    }
    fileSearcherLog(this, "paths are:");
    YConsolePrintObject(settings.paths);
    YSmartPtr<YString> filterText = settings.filters->description();
    fileSearcherLog(this, "filters are: %s", filterText ? filterText->UTF8String() : "(null)");
    // Called without the mutex, so a synchronous handler may block here while other threads use
    // the searcher. The settings are already taken: what a handler changes now applies to the next
    // search.
    startedCallbacks.call(this);
    if (!settings.paths || settings.paths->count() == 0) {
        fileSearcherLog(this, "no paths to search.");
    } else {
        for (uint64_t i = 0; i < settings.paths->count(); ++i) {
            if (settings.thread && settings.thread->isCancelled()) break;
            YString* path = YCastPtr<YString>(settings.paths->objectAtIndex(i));
            if (path) searchPath(path, settings, &lastBatch);
        }
    }
    {
        // Leftovers go out even when the search was cancelled. running_ falls before the finished
        // handlers are called, so that one of them can call start() without being turned away.
        std::lock_guard<YMutexInline> lock(mutex_);
        if (results_->count() > 0) deliverBatch(&lastBatch);
        running_ = false;
    }
    finishedCallbacks.call(this);
    fileSearcherLog(this, "thread main finished.");
}

void YFileSearcher::searchPath(const YString* path, const Settings& settings, uint64_t* lastBatch)
{
    fileSearcherLog(this, "processing path %s.", path->UTF8String());
    bool isFolder = false;
    if (!YFileManager::defaultManager()->fileExistsAtPath(path, &isFolder)) {
        fileSearcherLog(this, "path does not exists.");
        return;
    }
    if (!isFolder) {
        fileSearcherLog(this, "search path is not a dir.");
        if (fileSearcherMatches(path, settings.filters)) {
            std::lock_guard<YMutexInline> lock(mutex_);
            results_->addObject(const_cast<YString*>(path));
        }
        return;
    }
    walkFolder(path, settings, lastBatch);
}

// Depth first, the last found folder first; every folder entered is remembered by device and
// inode so that no link leads into it a second time. The names of a folder are tested in UTF-8
// with one stat each (through links, as the file manager's folder test); a path object is made
// only for a match or a folder to enter.
void YFileSearcher::walkFolder(const YString* root, const Settings& settings, uint64_t* lastBatch)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    // Made anew for each search path, so a folder lying under two of the given paths is walked for
    // both.
    std::set<std::pair<uint64_t, uint64_t>> entered;
    std::vector<YSmartPtr<YString>> stack{const_cast<YString*>(root)};
    const uint64_t interval = static_cast<uint64_t>(settings.interval * 1e6);
    std::string childBytes;
    while (!stack.empty() && !(settings.thread && settings.thread->isCancelled())) {
        YSmartPtr<YString> folder = std::move(stack.back());
        stack.pop_back();
        std::pair<uint64_t, uint64_t> identity;
        // If the identity cannot be read the folder is not skipped here; listing it then gives the
        // error that is logged.
        if (fileSearcherIdentity(folder, &identity) && !entered.insert(identity).second) continue;
        YSmartPtr<YError> error;
        YSmartPtr<YMutableArray> names = files->contentsOfDirectoryAtPath(folder, &error);
        if (!names) {
            YLog(kYFileSearcherTag, this, kYLogLevelDebug, "error %d, skipping dir %s.", error ? error->code() : -1,
                 folder->UTF8String());
            continue;
        }
        const char* folderBytes = folder->fileSystemRepresentation();
        if (!folderBytes) continue;
        const std::string prefix = std::string(folderBytes) + (std::strcmp(folderBytes, "/") == 0 ? "" : "/");
        for (uint64_t i = 0; i < names->count(); ++i) {
            YString* name = YCastPtr<YString>(names->objectAtIndex(i));
            const char* nameBytes = name ? name->fileSystemRepresentation() : nullptr;
            if (!nameBytes) continue;
            const char* extension = fileSearcherExtension(nameBytes);
            const bool match = fileSearcherMatchesUTF8(extension, settings.filterBytes);
            bool enter = false;
            // Without recursion the stat is saved altogether. A match needs none, as the name
            // alone decides, so a folder called "shots.png" is reported like a file and, when
            // recursive, also entered.
            if (settings.recursive) {
                childBytes.assign(prefix).append(nameBytes);
                struct stat info;
                // Application bundles (any case) are matched but not entered.
                enter = stat(childBytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && strcasecmp(extension, "app") != 0;
            }
            if (!match && !enter) continue;
            YSmartPtr<YString> child = folder->stringByAppendingPathComponent(name);
            if (enter) stack.push_back(child);
            if (match) addResult(child, settings, lastBatch);
        }
        const uint64_t now = YMonotonicMicroseconds();
        // Tested once per folder and not per name. At the minimum of 0.5 s the interval is 500000
        // microseconds, and exactly that much is not yet enough. The count restarts even if there
        // is nothing to deliver.
        if (now - *lastBatch > interval) {
            *lastBatch = now;
            std::lock_guard<YMutexInline> lock(mutex_);
            if (results_->count() > 0) deliverBatch(lastBatch);
        }
    }
}

void YFileSearcher::addResult(const YString* path, const Settings& settings, uint64_t* lastBatch)
{
    // Held across the delivery too, as deliverBatch() requires; a synchronous results handler
    // therefore runs with the mutex held and must not wait for another thread that needs it.
    std::lock_guard<YMutexInline> lock(mutex_);
    results_->addObject(const_cast<YString*>(path));
    if (settings.maxBatchSize != 0 && results_->count() == settings.maxBatchSize) deliverBatch(lastBatch);
}

void YFileSearcher::deliverBatch(uint64_t* lastBatch)
{
    // Handlers on the main thread run later, when results_ has been emptied and may be filling
    // again, so they get an array of their own.
    YSmartPtr<YArray> batch = YArray::arrayWithArray(results_);
    resultsCallbacks.call(this, batch);
    results_->removeAllObjects();
    *lastBatch = YMonotonicMicroseconds();
}
