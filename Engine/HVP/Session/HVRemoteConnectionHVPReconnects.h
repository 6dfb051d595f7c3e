#pragma once
// How an HVP session goes on after a failure: what the last failure said (a text, or an object
// that describes itself), the series of reconnects (the n-th waits n times
// kReconnectStep, at most kMaximumReconnects in a row, and only once a first frame was shown),
// the one failure that is reported to the user interface per connection, and the failure that
// waits while the session is paused to be handled on resume. The session decides what a failure
// means; its mutex guards this.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVRemoteConnectionHVPReconnects {
public:
    static constexpr int64_t kMaximumReconnects = 20;
    static constexpr double kReconnectStep = 2.0;

    // What the last failure said; null forgets it.
    void setErrorDetail(YObject* detail) { errorDetail_ = detail; }
    // The detail as a text: itself when it is one, else its description; null without one.
    YSmartPtr<YString> errorText() const;

    // A new connection: its failure is yet to be reported.
    void reset() { errorReported_ = false; }

    void markEstablished() { established_ = true; }
    // The series may go on: a first frame was shown once and the series is below its maximum.
    bool mayReconnect() const { return established_ && count_ < kMaximumReconnects; }
    void begin();
    // The first frame after a reconnect: the series is over.
    void finish();
    bool isReconnecting() const { return reconnecting_; }
    int64_t count() const { return count_; }
    // The wait before the next full reconnect: VESK's own linear rule, not the doubling wait of
    // HVReconnectBackOff that VNC and RDP share.
    double linearDelaySeconds() const { return double(count_) * kReconnectStep; }

    // True the first time in a connection: the failure goes to the user interface once.
    bool takeErrorReport();

    void pause() { paused_ = true; }
    // A failure while paused is kept (the last one) for resume: true when it was.
    bool deferWhilePaused(YResult code);
    // False when the session was not paused. Otherwise true, with the failure that waited, if one did.
    bool resume(bool* hasPending, YResult* pending);

private:
    YSmartPtr<YObject> errorDetail_;
    int64_t count_ = 0;
    bool reconnecting_ = false;
    bool established_ = false;
    bool errorReported_ = false;
    bool paused_ = false;
    bool hasPending_ = false;
    YResult pending_ = 0;
};
