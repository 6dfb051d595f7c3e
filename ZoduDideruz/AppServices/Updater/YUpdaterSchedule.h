#pragma once
// When the updater checks by itself: a first check 30 seconds after automatic checks are turned
// on (skipped when a check already started meanwhile), then one every interval (a day unless set,
// never below 30 seconds), on one timer.

#include "RizuDuvadudova/YTimer.h"

class YUpdaterSchedule {
public:
    ~YUpdaterSchedule() { stop(); }

    double firstCheckDelay() const { return firstCheckDelay_; }
    double checkInterval() const { return checkInterval_; }
    void setCheckInterval(double seconds) { checkInterval_ = seconds > 30 ? seconds : 30; }

    // The timer calls the target after the seconds; a timer before is stopped.
    void arm(double seconds, YTimer::Target* target);
    void stop();
    bool isArmed() const { return timer_ != nullptr; }

    // A check started since the first one was scheduled.
    void setCheckStarted(bool started) { checkStarted_ = started; }
    bool checkStarted() const { return checkStarted_; }

private:
    const double firstCheckDelay_ = 30;
    double checkInterval_ = 86400;
    YSmartPtr<YTimer> timer_;
    bool checkStarted_ = false;
};
