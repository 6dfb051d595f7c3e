#pragma once
// The VNC session's framebuffer update requests: how many are unanswered, whether the message
// loop awaits a reply and since when, a full update that waits for its moment, the request that
// goes ahead while an update is read, and Apple's continuous updates, with which the server sends
// by itself. The session's mutex guards this.
//
// No request goes out while one is unanswered: a server may answer several requests with one
// update, so only with one at a time does a count of nothing unanswered mean that no update is on
// its way, the moment a new pixel format may go out. An update the server sends unasked answers
// nothing; the count never goes below zero.

#include <cstdint>

class RFBConnectionUpdateRequests {
public:
    // A new connection: nothing unanswered, awaited or needed.
    void resetForConnect();

    int32_t unanswered() const { return unanswered_; }
    // A probe of a silent server counts as unanswered too, until the next update.
    bool isAnyUnanswered() const { return unanswered_ > 0 || probing_; }
    // A request went out at `now`.
    void sent(double now);
    // An update answers one request, if one is unanswered, and the probe.
    void answeredByUpdate();
    // A full request for one pixel went out to a server silent for a while. It is not counted: a
    // server may answer it together with the incremental request it holds, with one update.
    void probeSent() { probing_ = true; }

    void needFullUpdate() { fullUpdateNeeded_ = true; }
    bool isFullUpdateNeeded() const { return fullUpdateNeeded_; }
    // The full update's request goes out at `now`: no longer needed, its reply awaited.
    void startFullUpdate(double now);

    bool isAwaitingReply() const { return awaitingReply_; }
    void awaitReply() { awaitingReply_ = true; }
    // A reply awaited in vain for longer than `age` is no longer awaited.
    void stopAwaitingAfter(double now, double age);

    // While the loop reads one server message: an update's header answers the request then.
    void beginMessage();
    // The message was read; an update not yet counted answers a request now.
    void endMessage(bool update);
    // The header of an update: true (and the answer counted) when the loop reads the message,
    // the moment a request may go ahead.
    bool takeUpdateHeader();

    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }

private:
    int32_t unanswered_ = 0;
    double lastRequestTime_ = 0;
    bool awaitingReply_ = false;
    bool fullUpdateNeeded_ = false;
    bool aheadAllowed_ = false;
    bool updateCounted_ = false;
    bool continuous_ = false;
    bool probing_ = false;
};
