#pragma once
// The life of a remote session that every protocol shares: the session thread's start and its
// cancel, the waits of the session thread for the user interface's answers (or for a deadline of
// the monotonic clock), the series of automatic reconnects with its delays, its maximum and the
// one failure that is reported to the user interface per connection, and pause and resume.
//
// Each protocol configures its own rule: the delay before an attempt (doubling up to a ceiling,
// or a fixed step times the attempt), how many attempts a series may begin, whether only a
// session that showed a frame reconnects, where the delay is waited out (on the session thread,
// or by a main-loop timer that performs the next attempt), and what a pause does (the session
// thread stops at its next pass until resume, or a failure while paused is held for resume).
// The protocol decides what a failure means, fires the events and writes the log lines.
//
// The session's own mutex guards this; the part has no lock of its own. Its conditions are
// waited on with that mutex held.

#include "Engine/RemoteConnection/HVReconnectBackOff.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>

class YSelector;
class YThread;

class HVSessionLifecycle {
public:
    enum class DelayRule { Doubling, Linear };
    enum class WaitPlace { SessionThread, MainLoopTimer };
    enum class PauseMode { StopsSessionThread, HoldsFailure };
    enum class PauseState { None, Requested, Paused };

    struct Rule {
        DelayRule delayRule = DelayRule::Doubling;
        // Doubling: the first delay. Linear: the step, the n-th attempt waiting n steps.
        double firstDelay = 2.0;
        // Doubling: the ceiling of the delay.
        double maximumDelay = 16.0;
        // Doubling: the first delay of a series after one that came up again.
        double restartDelay = 1.0;
        // The attempts a series may begin.
        int64_t maximumAttempts = 20;
        // Only a session that once showed a frame reconnects by itself.
        bool needsFirstFrame = true;
        WaitPlace waitPlace = WaitPlace::SessionThread;
        PauseMode pauseMode = PauseMode::StopsSessionThread;
    };

    explicit HVSessionLifecycle(const Rule& rule);
    HVSessionLifecycle(const HVSessionLifecycle&) = delete;
    HVSessionLifecycle& operator=(const HVSessionLifecycle&) = delete;

    // The session thread: made tracked (it keeps its target alive until its body ends), handed to
    // `adopt` before it starts, and started. kYResultFail when no thread could be made.
    static YResult startThread(YSelector* body, const char* name, const std::function<void(YThread*)>& adopt);
    // Cancels the session thread unless it is the calling one (a session that cancels itself).
    static void cancelThread(YThread* thread);

    bool isCancelled() const { return cancelled_; }
    // False when the session was already cancelled. Otherwise marks it so and wakes every wait.
    bool markCancelled();

    // The session thread waits for `done` (the user's answer) or cancel, without a deadline when
    // `seconds` is negative, else for at most that long on the monotonic clock (a test's clock
    // included). kYResultCancelled when cancel ended the wait, else kYResultOK.
    YResult waitForAnswer(YMutexInline& mutex, const std::function<bool()>& done, double seconds = -1);
    // An answer came: the waits look at their questions again.
    void answered() { answerCondition_.broadcast(); }

    // The series of reconnects.
    void markEstablished() { established_ = true; }
    // A failure may begin one more attempt: a frame was shown when the rule asks for one, and
    // the series has attempts left.
    bool mayReconnect() const;
    // One more attempt: true when it begins a series.
    bool beginAttempt();
    bool isReconnecting() const { return reconnecting_; }
    // The attempts begun in this series.
    int64_t attempts() const { return attempts_; }
    // The delay before the attempt now begun (doubling: without taking it).
    double nextDelay() const;
    // The delay before the attempt now begun; a doubling delay doubles for the next one.
    double takeDelay();
    // Waits out `seconds` where the rule says: on the session thread (the caller holds `mutex`,
    // which is let go while waiting; cancel ends the wait early, and kYResultCancelled says so),
    // or on the main loop, where `then` is performed after the delay and this returns at once.
    YResult waitBeforeAttempt(YMutexInline& mutex, double seconds, YSelector* then);
    // True while the session thread waits out a delay.
    bool isWaitingBeforeAttempt() const { return waitingBeforeAttempt_; }
    // The first frame after a reconnect: true when it ended a series, whose count starts over
    // and whose doubling delay starts again from the restart delay.
    bool finishSeries();

    // A new connection: its failure is yet to be reported.
    void resetErrorReport() { errorReported_ = false; }
    // True the first time in a connection: its failure goes to the user interface once.
    bool takeErrorReport();

    // Pause. A session thread that stops is asked to and takes the request at its next pass;
    // a session that holds failures is paused at once.
    void requestPause();
    PauseState pauseState() const { return pause_; }
    bool isPaused() const { return pause_ == PauseState::Paused; }
    // The session thread's pass: true (and paused from now on) when a pause was requested.
    bool takePauseRequest();
    // The session thread waits while paused, at most `seconds` at a time, and looks at its
    // session again after each.
    void waitWhilePaused(YMutexInline& mutex, double seconds);
    // A new connection or the session's end: no pause holds.
    void clearPause() { pause_ = PauseState::None; }
    // A failure while paused, for a session that holds them: kept (the last one) for resume;
    // false when it is to be handled now.
    bool holdWhilePaused(YResult failure);
    // What the pause was (None when there was none) and, for a session that holds failures, the
    // failure that waited, if one did. Wakes a session thread that waits while paused.
    PauseState resume(bool* hasPending, YResult* pending);

private:
    Rule rule_;
    HVReconnectBackOff backOff_;
    YConditionInline answerCondition_;
    YConditionInline pauseCondition_;
    int64_t attempts_ = 0;
    bool reconnecting_ = false;
    bool established_ = false;
    bool waitingBeforeAttempt_ = false;
    bool errorReported_ = false;
    bool cancelled_ = false;
    PauseState pause_ = PauseState::None;
    bool hasPending_ = false;
    YResult pending_ = 0;
};
