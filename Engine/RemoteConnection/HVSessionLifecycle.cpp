/*
 * Keeps the state by which a session starts, pauses, reconnects and ends, steered by its Rule. For
 * a reconnect, beginAttempt counts the try, the delay methods and waitBeforeAttempt space it out,
 * and finishSeries clears the count. Waits release the caller's mutex while they sleep, so it must
 * be held on entry, and markCancelled wakes both conditions.
 */
#include "Engine/RemoteConnection/HVSessionLifecycle.h"

#include "RizuDuvadudova/YClockAdvanceWait.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YThread.h"

HVSessionLifecycle::HVSessionLifecycle(const Rule& rule) : rule_(rule), backOff_(rule.firstDelay, rule.maximumDelay) {}

YResult HVSessionLifecycle::startThread(YSelector* body, const char* name, const std::function<void(YThread*)>& adopt)
{
    YSmartPtr<YThread> thread = YThread::threadWithTarget(body, name, true);
    if (!thread) return kYResultFail;
    // adopt runs before start, so the owner has stored the thread by the time its body runs.
    adopt(thread.get());
    return thread->start();
}

void HVSessionLifecycle::cancelThread(YThread* thread)
{
    // The session thread may come through here itself, and then it is left uncancelled.
    if (thread && thread != YThread::currentThread().get()) thread->cancel();
}

bool HVSessionLifecycle::markCancelled()
{
    if (cancelled_) return false;
    cancelled_ = true;
    answerCondition_.broadcast();
    pauseCondition_.broadcast();
    return true;
}

YResult HVSessionLifecycle::waitForAnswer(YMutexInline& mutex, const std::function<bool()>& done, double seconds)
{
    if (seconds < 0) {
        while (!done() && !cancelled_) answerCondition_.wait(&mutex, -1);
    } else {
        YClockAdvanceWait::waitOnCondition(answerCondition_, mutex, seconds, [&] { return cancelled_ || done(); });
    }
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

bool HVSessionLifecycle::mayReconnect() const
{
    return (established_ || !rule_.needsFirstFrame) && attempts_ < rule_.maximumAttempts;
}

bool HVSessionLifecycle::beginAttempt()
{
    ++attempts_;
    if (reconnecting_) return false;
    reconnecting_ = true;
    return true;
}

double HVSessionLifecycle::nextDelay() const
{
    // Call beginAttempt first: with a first delay of 2 seconds, attempts 1, 2 and 3 give 2, 4 and
    // 6, but a count of 0 gives no delay.
    if (rule_.delayRule == DelayRule::Linear) return double(attempts_) * rule_.firstDelay;
    return backOff_.next();
}

double HVSessionLifecycle::takeDelay()
{
    if (rule_.delayRule == DelayRule::Linear) return nextDelay();
    return backOff_.take();
}

YResult HVSessionLifecycle::waitBeforeAttempt(YMutexInline& mutex, double seconds, YSelector* then)
{
    if (rule_.waitPlace == WaitPlace::MainLoopTimer) {
        // OK here means that the call was scheduled, not that the delay has passed.
        YPerformOnMainThreadAfterDelay(then, seconds);
        return kYResultOK;
    }
    waitingBeforeAttempt_ = true;
    YClockAdvanceWait::waitOnCondition(answerCondition_, mutex, seconds, [&] { return cancelled_; });
    waitingBeforeAttempt_ = false;
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

bool HVSessionLifecycle::finishSeries()
{
    if (!reconnecting_) return false;
    reconnecting_ = false;
    attempts_ = 0;
    if (rule_.delayRule == DelayRule::Doubling) backOff_.restart(rule_.restartDelay);
    return true;
}

bool HVSessionLifecycle::takeErrorReport()
{
    if (errorReported_) return false;
    errorReported_ = true;
    return true;
}

void HVSessionLifecycle::requestPause()
{
    if (pause_ != PauseState::None) return;
    // HoldsFailure pauses at once; otherwise the request waits until takePauseRequest accepts it.
    pause_ = rule_.pauseMode == PauseMode::HoldsFailure ? PauseState::Paused : PauseState::Requested;
}

bool HVSessionLifecycle::takePauseRequest()
{
    if (pause_ != PauseState::Requested) return false;
    pause_ = PauseState::Paused;
    return true;
}

void HVSessionLifecycle::waitWhilePaused(YMutexInline& mutex, double seconds)
{
    // Waits once, without a loop, so the caller must check the state again afterwards.
    if (pause_ == PauseState::Paused && !cancelled_) pauseCondition_.wait(&mutex, seconds);
}

bool HVSessionLifecycle::holdWhilePaused(YResult failure)
{
    if (rule_.pauseMode != PauseMode::HoldsFailure || pause_ != PauseState::Paused) return false;
    // A second failure during the same pause replaces the first.
    hasPending_ = true;
    pending_ = failure;
    return true;
}

HVSessionLifecycle::PauseState HVSessionLifecycle::resume(bool* hasPending, YResult* pending)
{
    *hasPending = false;
    const PauseState was = pause_;
    // Without a pause *pending stays unwritten, so read it only when *hasPending is true.
    if (was == PauseState::None) return was;
    pause_ = PauseState::None;
    pauseCondition_.broadcast();
    if (hasPending_) {
        hasPending_ = false;
        *hasPending = true;
        *pending = pending_;
    }
    return was;
}
