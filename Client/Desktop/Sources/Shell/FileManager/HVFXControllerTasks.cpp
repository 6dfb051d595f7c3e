// The file manager's task list: running tasks on either side, what a task's end changes in the
// panes and the window, the event log of remote work with its refresh timer, and the tasks'
// cancel at the clean-up.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXBrowseDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXCreateDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXDeleteItemsTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXGetIconTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSharesTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTemporaryFolders.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTimer.h"

#include <string>

namespace {

// Keeps one list of tasks for both sides and turns each task's state changes into pane, window and
// event-log updates. A task enters through addTask, which ties it to the handlers of its side;
// state changes then reach taskStateChanged, which passes finished tasks to taskFinished and drops
// the invisible ones. The list, the two size-task fields and the event array with its timer are
// shared state, so a task is taken out of the list only together with its handlers. Handlers are
// called synchronously, so the list can change inside a call that starts or cancels a task.
const char* const kTasksTag = "FXController";
const double kEventRefreshInterval = 0.5;

YSmartPtr<YString> tasksKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

} // namespace

// Two pairs of handlers are used so that the callback knows the side; the order of tasks_ is the
// order of adding, which tasks() relies on.
void HVFXController::addTask(HVFXTask* task, bool local)
{
    tasks_->addObject(task);
    if (local) {
        task->onStateChanged.addSynchronous(this, &HVFXController::localTaskStateChanged);
        task->onEvent.addSynchronous(this, &HVFXController::localTaskEvent);
    } else {
        task->onStateChanged.addSynchronous(this, &HVFXController::remoteTaskStateChanged);
        task->onEvent.addSynchronous(this, &HVFXController::remoteTaskEvent);
    }
}

void HVFXController::runTask(HVFXTask* task, bool local)
{
    // The task can finish inside start() and be dropped from tasks_ by its own state change, so
    // this reference keeps it alive until start() returns.
    YSmartPtr<HVFXTask> hold(task);
    // Added before the start, so that a state change or event raised within start() is not missed.
    addTask(task, local);
    task->start();
}

// The list may own the last reference, so the handlers go first, and a caller that uses the task
// afterwards must hold it, as taskStateChanged does.
void HVFXController::removeTask(HVFXTask* task)
{
    task->onStateChanged.removeTarget(this);
    task->onEvent.removeTarget(this);
    tasks_->removeObject(task);
}

void HVFXController::taskStateChanged(HVFXTask* task, bool local)
{
    YSmartPtr<HVFXTask> hold(task);
    YLog(kTasksTag, this, kYLogLevelDebug, "%s task state changed: %s, isFinished %d, state %d.",
         local ? "local" : "remote", task->description()->UTF8String(), task->isFinished ? 1 : 0,
         static_cast<int>(task->state()));
    bool controlsChanged = false;
    if (!task->isFinished) {
        // A size task that is still running shows its partial results; this applies only to the
        // side's current size task.
        if (task == sizeTaskOf(local).get()) applySizes(local, sizeTaskOf(local)->results.get());
    } else {
        // taskFinished runs before the removal because it still reads the task's results.
        controlsChanged = taskFinished(task, local);
        if (!task->isVisible) removeTask(task);
    }
    if (controlsChanged) bridge_->updateControls();
    bridge_->updateTasks();
}

// Returns true when the window's controls must be updated too, which is so for a finished share
// list or folder listing; the other kinds return false.
bool HVFXController::taskFinished(HVFXTask* task, bool local)
{
    HVFXPane* pane = paneOf(local);
    if (auto* shares = YCastPtr<HVFXSharesTask>(task)) {
        // Cleared on failure as well, or the remote pane would stay busy after the error message.
        remote_->busy = false;
        if (task->result == 0) {
            remote_->setShares(shares->shares.get());
        } else {
            YLog(kTasksTag, this, kYLogLevelWarn, "failed to get shares, terminating.");
            YSmartPtr<YString> title = YLocalizedString("Failed to get shares list", "[Desktop] FT - error");
            bridge_->failWithMessage(YString::stringWithFormat("%s: %s.", title->UTF8String(),
                                                               HVFXErrorSentence(task->result)->UTF8String())
                                         .get());
        }
        return true;
    }
    if (YCastPtr<HVFXBrowseDirTask>(task)) return true; // the pane took the listing
    if (auto* create = YCastPtr<HVFXCreateDirTask>(task)) {
        // Set ahead of the relist, so the path to select is already in place when the new listing
        // arrives.
        pane->selectAfterPath = create->path;
        pane->relist();
    } else if (YCastPtr<HVFXDeleteItemsTask>(task)) {
        pane->relist();
    } else if (auto* stats = YCastPtr<HVFXStatsTask>(task)) {
        // A size task that is no longer the side's current one is ignored, so late results cannot
        // overwrite those of a newer count.
        if (stats == sizeTaskOf(local).get()) {
            applySizes(local, stats->results.get());
            sizeTaskOf(local) = nullptr;
        }
    } else if (YCastPtr<HVFXGetIconTask>(task)) {
        iconFinished(task, local);
    } else if (YCastPtr<HVFXSessionTask>(task)) {
        transferFinished(task);
    }
    return false;
}

// Stores the icon's cache id in every row whose path matches, then hands over the image data if
// there is any. A task without a path matches no row, and lastRow stays -1.
void HVFXController::iconFinished(HVFXTask* task, bool local)
{
    auto* icon = YCastPtr<HVFXGetIconTask>(task);
    HVFXPane* pane = paneOf(local);
    int64_t lastRow = -1;
    for (uint64_t i = 0; icon->path && i < pane->rows->count(); ++i) {
        if (pane->isInFolder()) {
            // Every icon walks every row, and a large folder's visible rows ask for many: a row's
            // path is made only where its name ends the icon's.
            if (!pane->rowHasPath(i, icon->path.get())) continue;
        } else {
            YSmartPtr<YString> path = rowPathOrShare(pane, i);
            if (!path || !path->isEqualToString(icon->path.get())) continue;
        }
        YCastPtr<YMutableDictionary>(pane->rows->objectAtIndex(i))
            ->setObjectForKey(YNumber::numberWithLongLong(icon->iconCacheId).get(),
                              tasksKey("iconCacheID").get());
        lastRow = static_cast<int64_t>(i);
    }
    if (lastRow >= 0) updateItem(pane, static_cast<uint64_t>(lastRow));
    if (icon->iconData) bridge_->newIcon(icon->iconData.get(), icon->iconCacheId, local);
}

// The pane opposite the task's side is the one that received files, so a local task relists the
// remote pane. This happens whatever the result, since a failed transfer may have left some files
// behind.
void HVFXController::transferFinished(HVFXTask* task)
{
    YSmartPtr<HVFXTask> hold(task);
    HVFXPane* destination = task->isLocal ? remote_.get() : local_.get();
    destination->relist();
    YSmartPtr<YArray> files;
    bool quickLook = false;
    // A transfer that is not a fetch for viewing or opening ends here and stays in the list while
    // it is visible.
    if (!transfers_.takeFetch(task, &files, &quickLook)) return;
    if (task->result != 0) return;
    // Copies fetched to be looked at or opened are never run as programs.
    for (uint64_t i = 0; files && i < files->count(); ++i)
        HVFXTemporaryFolders::dropExecuteBits(YCastPtr<YString>(files->objectAtIndex(i))->UTF8String());
    if (quickLook)
        bridge_->quickLookFilesReady(files.get());
    else
        bridge_->openFiles(files.get());
    // Only a successful fetch gets this far and leaves the list; a failed one returned above.
    removeTask(task);
}

void HVFXController::cancelTask(HVFXTask* task)
{
    YLogAction(kTasksTag, this, "cancel task.");
    if (!task || cleanedUp_) return;
    YSmartPtr<HVFXTask> hold(task);
    // Both flags are read before the cancel, because a state change raised inside it can run
    // taskFinished, which clears the size-task field.
    const bool localSize = task == localSizeTask_.get();
    const bool remoteSize = task == remoteSizeTask_.get();
    task->cancel(false);
    if (localSize || remoteSize) {
        HVFXPane* pane = paneOf(localSize);
        sizeTaskOf(localSize) = nullptr;
        // A row not made yet was never marked as counting.
        for (uint64_t i = 0; i < pane->rows->count(); ++i) {
            YMutableDictionary* row = pane->rows->madeRowAtIndex(i);
            // Only rows still waiting for a size are blanked; sizes already counted stay.
            if (row && row->boolForKey(tasksKey("isSizeNotReady").get()))
                row->setObjectForKey(YString::stringWithUTF8String("").get(), tasksKey("sizeString").get());
        }
        rowsOfPaneChanged(pane, false);
    }
    bridge_->updateTasks();
}

void HVFXController::clearFinishedTasks()
{
    YLogAction(kTasksTag, this, "clear finished tasks.");
    // Walks backwards so that a removal does not shift the entries still to be visited: with
    // finished, running, finished, index 2 goes, 1 stays, then 0 goes.
    for (uint64_t i = tasks_->count(); i > 0; --i) {
        HVFXTask* task = YCastPtr<HVFXTask>(tasks_->objectAtIndex(i - 1));
        if (task->isFinished) removeTask(task);
    }
    bridge_->updateTasks();
}

// Any icon task still in the list counts, whatever its state; path and side must both match.
bool HVFXController::isFetchingIcon(const YString* path, bool local) const
{
    for (uint64_t i = 0; i < tasks_->count(); ++i) {
        auto* icon = YCastPtr<HVFXGetIconTask>(tasks_->objectAtIndex(i));
        if (icon && icon->isLocal == local && icon->path && icon->path->isEqualToString(path)) return true;
    }
    return false;
}

// Builds a new array, newest task first, without the invisible tasks that only serve the panes.
YSmartPtr<YArray> HVFXController::tasks() const
{
    YSmartPtr<YMutableArray> visible = YMutableArray::array();
    for (uint64_t i = tasks_->count(); i > 0; --i) {
        HVFXTask* task = YCastPtr<HVFXTask>(tasks_->objectAtIndex(i - 1));
        if (task->isVisible) visible->addObject(task);
    }
    return visible;
}

// Only an ordinary session in the copying state blocks closing; other kinds and other states do
// not.
bool HVFXController::canClose() const
{
    for (uint64_t i = 0; i < tasks_->count(); ++i) {
        auto* transfer = YCastPtr<HVFXSessionTask>(tasks_->objectAtIndex(i));
        if (transfer && transfer->kind == kHVFXSessionOrdinary && transfer->state() == kHVFXTaskStateCopying)
            return false;
    }
    return true;
}

// The event log ------------------------------------------------------------------------------

void HVFXController::remoteTaskEvent(HVFXTask*, YString* text)
{
    addEvent(text);
}

// The first event of a burst is shown at once and starts the timer; those that follow wait for a
// tick. With three quick events, the window is updated at count 1, the next tick sees 3 against 1
// shown and updates again, and the tick after that finds 3 and 3 and stops.
void HVFXController::addEvent(const YString* text)
{
    if (cleanedUp_ || !text) return;
    YSmartPtr<YDate> now = YDate::date();
    YSmartPtr<YDateFormatter> formatter = YDateFormatter::instance();
    // Without a formatter the line still gets its brackets, as "[] text".
    YSmartPtr<YString> when = formatter ? formatter->stringFromDate(now.get()) : nullptr;
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    entry->setObjectForKey(now.get(), tasksKey("timestamp").get());
    entry->setObjectForKey(const_cast<YString*>(text), tasksKey("text").get());
    entry->setObjectForKey(
        YString::stringWithFormat("[%s] %s", when ? when->UTF8String() : "", text->UTF8String()).get(),
        tasksKey("logLine").get());
    events_->addObject(entry.get());
    if (eventTimer_) return;
    eventTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVFXController::eventTick).get(), true,
                                         nullptr, kEventRefreshInterval);
    eventsShown_ = events_->count();
    bridge_->updateEvents();
}

void HVFXController::eventTick(YTimer*)
{
    // No new event since the last update, so the timer ends, and the next event is again shown
    // immediately.
    if (eventsShown_ == events_->count()) {
        stopEventTimer();
        return;
    }
    eventsShown_ = events_->count();
    bridge_->updateEvents();
}

void HVFXController::stopEventTimer()
{
    if (eventTimer_) eventTimer_->invalidate();
    eventTimer_ = nullptr;
}

// The separator goes before each line but the first, so three events give two line breaks and no
// trailing one; an empty log gives an empty string.
YSmartPtr<YString> HVFXController::eventsText() const
{
    std::string text;
    for (uint64_t i = 0; i < events_->count(); ++i) {
        YSmartPtr<YString> line =
            YCastPtr<YDictionary>(events_->objectAtIndex(i))->stringForKey(tasksKey("logLine").get());
        if (i > 0) text += "\r\n";
        if (line) text += line->UTF8String();
    }
    return YString::stringWithUTF8String(text.c_str());
}

// Clean-up ---------------------------------------------------------------------------------

void HVFXController::cancelAllTasks()
{
    localSizeTask_ = nullptr;
    remoteSizeTask_ = nullptr;
    transfers_.forgetFetches();
    // The list is swapped for an empty one first, so anything that changes tasks_ during a cancel
    // cannot disturb this walk, and running keeps the tasks alive.
    YSmartPtr<YMutableArray> running = tasks_;
    tasks_ = YMutableArray::array();
    for (uint64_t i = 0; i < running->count(); ++i) {
        HVFXTask* task = YCastPtr<HVFXTask>(running->objectAtIndex(i));
        YLog(kTasksTag, this, kYLogLevelDebug, "canceling task: %s.", task->description()->UTF8String());
        // Controller and panes are detached before the cancel, so its state changes cannot trigger
        // relists or window updates during the clean-up.
        task->onStateChanged.removeTarget(this);
        task->onEvent.removeTarget(this);
        task->onStateChanged.removeTarget(local_.get());
        task->onStateChanged.removeTarget(remote_.get());
        task->cancel(true);
    }
    if (local_) local_->listingTask = nullptr;
    if (remote_) remote_->listingTask = nullptr;
}
