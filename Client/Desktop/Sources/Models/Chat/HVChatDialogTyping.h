#pragma once
// The other side's typing mark: on while its timer runs. Each "typing" notice starts the timer
// afresh, so the mark lasts the interval after the last one; the timer is invalidated when the
// mark goes off and when the part goes.

#include "RizuDuvadudova/YTimer.h"

class HVChatDialogTyping {
public:
    HVChatDialogTyping();
    ~HVChatDialogTyping();
    HVChatDialogTyping(const HVChatDialogTyping&) = delete;
    HVChatDialogTyping& operator=(const HVChatDialogTyping&) = delete;

    bool isOn() const;
    // Puts the mark on, replacing a running timer by one that calls `expired` after `interval`
    // seconds.
    void start(YTimer::Target* expired, double interval);
    // Whether the firing timer is the running one (a replaced timer's late call is not).
    bool isCurrent(const YTimer* timer) const;
    void stop();

private:
    YSmartPtr<YTimer> typingTimer_;
};
