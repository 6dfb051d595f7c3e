#pragma once
// The user's answer about a server's identity that the peer check did not accept: the answer
// to the question now open (accepted, and whether to remember it as the entry's pin), and the
// identity accepted for this session only (a certificate's fingerprint, or the anonymous mark),
// which holds for the session's reconnects and is never stored. The session asks and waits;
// its mutex guards this.

#include "RizuDuvadudova/YString.h"

class RFBConnectionServerApproval {
public:
    // A new question: no answer yet.
    void ask();
    void answer(bool accepted, bool remember);
    // Whether the answer accepted the server; the acceptance is used up.
    bool takeAccepted();
    bool isRemembered() const { return remembered_; }

    void acceptForSession(YString* identity) { acceptedOnce_ = identity; }
    // Whether this identity was accepted for the session.
    bool isAcceptedForSession(const YString* identity) const;

private:
    YSmartPtr<YString> acceptedOnce_;
    bool accepted_ = false;
    bool remembered_ = false;
};
