/*
 * Keeps the open question's answer as two flags, apart from the session identity, which new
 * questions and answers leave alone.
 */
#include "Engine/RFB/Session/RFBConnectionServerApproval.h"

void RFBConnectionServerApproval::ask()
{
    accepted_ = false;
    remembered_ = false;
}

void RFBConnectionServerApproval::answer(bool accepted, bool remember)
{
    accepted_ = accepted;
    remembered_ = remember;
}

bool RFBConnectionServerApproval::takeAccepted()
{
    const bool accepted = accepted_;
    accepted_ = false;
    return accepted;
}

bool RFBConnectionServerApproval::isAcceptedForSession(const YString* identity) const
{
    // A null on either side is no match.
    return acceptedOnce_ && identity && acceptedOnce_->isEqualToString(identity);
}
