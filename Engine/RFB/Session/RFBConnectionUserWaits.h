#pragma once
// The VNC session thread's waits for the user interface: for credentials, after onAuthResult(0),
// after onFramebufferValidated, for the answer about a server's identity and for the Apple session
// choice. Each is armed before its event fires and answered only by its own operation, so that a
// spurious or late wake never ends the wrong wait; an answer with the wait not armed is dropped.
// The session's mutex guards this.

#include <cstddef>

class RFBConnectionUserWaits {
public:
    enum class Wait { Credentials, AuthContinue, FrameContinue, Approval, SessionSelect };

    // A new question: armed and not yet answered.
    void arm(Wait wait) { waits_[index(wait)] = State{true, false}; }
    bool isArmed(Wait wait) const { return waits_[index(wait)].armed; }
    // The answer, taken only by a wait that is armed now.
    void answer(Wait wait);
    // continueWithInit's answer: to whichever of the continue waits and the session choice is armed.
    void answerContinue();
    bool isAnswered(Wait wait) const { return waits_[index(wait)].answered; }
    // The wait ended (answered or cancelled): neither armed nor answered.
    void clear(Wait wait) { waits_[index(wait)] = State{}; }

private:
    struct State {
        bool armed = false;
        bool answered = false;
    };
    static constexpr std::size_t index(Wait wait) { return static_cast<std::size_t>(wait); }

    State waits_[5];
};
