#pragma once
// How long a session's server has sent nothing while the session waits for it, and what the
// session does about it. A connection that a relay, a pulled cable or a suspended laptop stops
// carrying closes neither socket: only the silence tells. After kProbeAfter seconds of it the
// session sends something every server must answer (each protocol has its own), again after as
// long; once kLostAfter seconds passed with nothing at all the connection counts as lost, as if it
// had closed, and the session's reconnect rule takes over. Only a probe left unanswered makes it
// lost: after a jump of the clock (a test's, or a wait the session itself made) the first probe
// still gets its time. A still screen whose server answers the probes is never lost.
//
// Times are seconds of the monotonic clock (the seam), given by the caller. The owner's lock
// guards this.

class HVServerSilence {
public:
    static constexpr double kProbeAfter = 5.0;
    static constexpr double kLostAfter = 15.0;

    enum class Step { Wait, Probe, Lost };

    // Something came from the server (or the wait begins, at a new connection or a resume).
    void heard(double now);
    // What the silence up to `now` asks for: a probe once per kProbeAfter of it, and Lost from
    // kLostAfter on, once the first probe went unanswered for the difference of the two.
    Step check(double now);
    double silentFor(double now) const { return now > heardAt_ ? now - heardAt_ : 0; }

private:
    double heardAt_ = 0;
    double probedAt_ = 0;
    // The first probe of this silence; negative before it.
    double firstProbeAt_ = -1;
};
