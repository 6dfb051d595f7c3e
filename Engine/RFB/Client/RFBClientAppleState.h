#pragma once
// What an Apple VNC server last reported of the remote screen's state: the display (lock) flag,
// told to the session only when it changes.

class RFBClientAppleState {
public:
    // True when the bit differs from the one known (or none is known yet); it is known from now on.
    bool takeDisplayFlag(bool bit);

private:
    bool displayFlagKnown_ = false;
    bool displayFlag_ = false;
};
