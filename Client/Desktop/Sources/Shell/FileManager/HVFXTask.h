#pragma once
// One file operation of a file-manager pane, driving jobs of the pane's file operation set in a
// fixed order on the main thread. It tells every noteworthy step as one event text and every
// change of its state; the task list shows it by name, state and status text. Handlers are
// called at once, in the order they were attached, on the thread that fires them.

#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class YArray;

// The state a task reports: the first three for every task, the other two for a transfer.
enum HVFXTaskState : int32_t {
    kHVFXTaskStateSuccess = 0,
    kHVFXTaskStateFailure = 1,
    kHVFXTaskStateRunning = 2,
    kHVFXTaskStatePreparing = 3,
    kHVFXTaskStateCopying = 4,
};

class HVFXTask : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Called once by the creator after attaching its handlers.
    virtual void start() = 0;
    // Cancels the jobs and forgets them; unless silent the task then ends cancelled (-3), tells
    // its state and then its cancel text.
    virtual void cancel(bool silent);
    virtual HVFXTaskState state() const;
    // Null for a task that never shows in the task list.
    virtual YSmartPtr<YString> name() const = 0;
    // -1 when unknown.
    virtual float progress() const;
    virtual YSmartPtr<YString> progressString() const;

    // The name of an image of the task list for a state.
    static const char* imageNameForState(HVFXTaskState state);
    // The "/"-separated path written with the separator; a null path gives the empty text.
    static YSmartPtr<YString> pathWithSeparator(const YString* path, const YString* separator);
    // The one character of a path-separator code (UTF-16); 0, not yet known, gives "/".
    static YSmartPtr<YString> separatorForCode(uint16_t code);

    YSmartPtr<YString> separator;
    bool isLocal = true;
    bool isVisible = true;
    bool isFinished = false;
    YResult result = 0;
    YSmartPtr<YString> errorPath;
    // The failure's own sentence (it names its item); null: the sentence of the result code.
    YSmartPtr<YString> errorText;
    // The operation set the task's jobs come from; not retained: the controller owns it.
    MHVPFileAsync* fileManager = nullptr;
    // The job whose result the task waits for (single-job kinds).
    YSmartPtr<MHVPFileJob> currentJob;

    YCallback<HVFXTask*, YString*> onEvent;
    YCallback<HVFXTask*> onStateChanged;

protected:
    HVFXTask(bool local, const YString* pathSeparator, MHVPFileAsync* files);

    void fireEvent(const YString* text);
    // The localised key with the context, formatted.
    void fireEventFormat(const char* key, const char* context, ...);
    void fireStateChanged();
    // The path as this task's side writes it.
    YSmartPtr<YString> shown(const YString* path) const;
    // The text "Running" while unfinished; subclasses with several paths put the count in.
    virtual YSmartPtr<YString> runningString() const;
    // The kind's text after a non-silent cancel; null for none.
    virtual const char* cancelText() const { return nullptr; }
    // Stops the kind's jobs through its file manager and forgets them.
    virtual void cancelJobs();
    // A result belongs to the task while it runs and waits for that job.
    bool isCurrentJob(const MHVPFileJob* job) const { return !isFinished && currentJob.get() == job; }
    // Marks the task finished and tells its state.
    void finish();
};

// What a result code means for a file operation, as a sentence a user reads after "error: ".
YSmartPtr<YString> HVFXErrorSentence(YResult code);

// A task name: the localised key, then " (" + the path's last component + ")".
YSmartPtr<YString> HVFXTaskNameWithComponent(const char* key, const YString* path);
// The same with the first path for fewer than two paths, else the key and " (%llu items)".
YSmartPtr<YString> HVFXTaskNameWithPaths(const char* key, const YArray* paths);
