#pragma once
// The input of one connect attempt of an RDP session, in the order the user gave it: the events
// queued for the session thread (pointer, wheel, keys and text, and the clipboard's sends and
// requests, which keep their place among them), the buttons last pressed, from which a new button
// mask becomes press and release events, and the test's observer of what reaches the stack's
// input module. The session's mutex guards this.

#include "RDP/client/RDPEvent.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>
#include <deque>
#include <functional>

class RDPConnectionInputQueue {
public:
    // The kind ("key", "unicode", "pointer", "extended pointer"), the flags and the code or the
    // position (y 0 for keys) of a call into the input module.
    using Observer = std::function<void(const char* kind, uint16_t flags, uint16_t codeOrX, uint16_t y)>;

    // The session loop takes the queue on its next pass, at most one short transport wait away.
    void push(RDPEvent* event);
    bool isEmpty() const { return events_.empty(); }
    // The oldest event, taken; null when none waits.
    YSmartPtr<RDPEvent> takeNext();
    // The pointer at (x, y) with the buttons of the mask: a press or release for each button that
    // changed (left, right, then middle), or a move when none did.
    void pushPointer(int32_t buttonMask, uint16_t x, uint16_t y);
    // A new attempt: nothing queued, no button down.
    void reset();

    void setObserver(Observer observer) { observer_ = std::move(observer); }
    const Observer& observer() const { return observer_; }

private:
    std::deque<YSmartPtr<RDPEvent>> events_;
    uint16_t lastButtonMask_ = 0;
    Observer observer_;
};
