#pragma once
// What an Apple VNC server last reported of the remote screen's state: the display (lock) flag,
// told to the session only when it changes, and that the local user closed the connection,
// after which no server message is read.

class RFBClientAppleState {
public:
    // True when the bit differs from the one known (or none is known yet); it is known from now on.
    bool takeDisplayFlag(bool bit);
    void setLocalUserClosed() { localUserClosed_ = true; }
    bool localUserClosed() const { return localUserClosed_; }

private:
    bool displayFlagKnown_ = false;
    bool displayFlag_ = false;
    bool localUserClosed_ = false;
};
