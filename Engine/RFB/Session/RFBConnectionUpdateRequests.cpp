/*
 * Keeps the count of framebuffer update requests that no update has answered yet. Sending raises
 * it, and an update lowers it once, either at its header or at the end of its message.
 * beginMessage must come before takeUpdateHeader, which otherwise returns false and counts
 * nothing.
 */
#include "Engine/RFB/Session/RFBConnectionUpdateRequests.h"

void RFBConnectionUpdateRequests::resetForConnect()
{
    awaitingReply_ = false;
    unanswered_ = 0;
    probing_ = false;
    fullUpdateNeeded_ = false;
    lastRequestTime_ = 0;
}

void RFBConnectionUpdateRequests::sent(double now)
{
    lastRequestTime_ = now;
    ++unanswered_;
}

void RFBConnectionUpdateRequests::answeredByUpdate()
{
    probing_ = false;
    if (unanswered_ > 0) --unanswered_;
}

void RFBConnectionUpdateRequests::startFullUpdate(double now)
{
    fullUpdateNeeded_ = false;
    awaitingReply_ = true;
    sent(now);
}

void RFBConnectionUpdateRequests::stopAwaitingAfter(double now, double age)
{
    if (now - lastRequestTime_ > age) awaitingReply_ = false;
}

void RFBConnectionUpdateRequests::beginMessage()
{
    awaitingReply_ = false;
    aheadAllowed_ = true;
    updateCounted_ = false;
}

void RFBConnectionUpdateRequests::endMessage(bool update)
{
    aheadAllowed_ = false;
    // An update counted at its header is skipped here; counting it again would wipe out the
    // request sent ahead in between.
    if (update && !updateCounted_) answeredByUpdate();
    updateCounted_ = false;
}

bool RFBConnectionUpdateRequests::takeUpdateHeader()
{
    if (!aheadAllowed_) return false;
    aheadAllowed_ = false;
    answeredByUpdate();
    updateCounted_ = true;
    return true;
}
