#pragma once
// One worker of an operation queue: a tracked thread that runs the operations the queue hands
// it, one at a time, and waits on its condition while it has none.

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOperation.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YThread.h"

class YOperationQueue;
class YOperationWait;

class YOperationQueueThread : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YOperationQueueThread(YOperationQueue* queue);
    ~YOperationQueueThread() override;
    void* cast(YClassName name) const override;

    // Starts the worker's thread; a negative result when none could be made.
    YResult start();
    // Hands the worker its next operation (the queue's mutex is held).
    void assign(YOperation* operation, YSelector* completion, YOperationWait* wait);
    // Cancels the current operation: it is marked cancelled, a waiting caller is released at once
    // and its completion will not be called (the queue's mutex is held).
    void cancelCurrent();
    // Ends the worker at its next check and forgets the queue (the queue's mutex is held).
    void stopAndDetach();
    // The worker's thread was cancelled (shut-down): end at the next check.
    void cancel() override;

private:
    void body();

    YMutexInline mutex_;
    YConditionInline wake_;
    bool stop_ = false;
    bool cancelled_ = false;
    YSmartPtr<YThread> thread_;
    YSmartPtr<YOperation> operation_;
    YOperationQueue* queue_;
    YSmartPtr<YSelector> completion_;
    YSmartPtr<YOperationWait> wait_;
};
