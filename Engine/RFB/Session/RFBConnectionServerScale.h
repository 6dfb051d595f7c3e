#pragma once
// The scale an Apple server draws the VNC session's framebuffer at: the one the user interface
// asks for (at most 1.0), a change of it scheduled for the message loop's next pass, and whether
// the server draws at a new scale or display now, until whose display information no update
// request goes out. The session's mutex guards this.

class RFBConnectionServerScale {
public:
    // The scale asked for, at most 1.0.
    double wanted() const { return wanted_; }
    void want(double scale);
    // The wanted scale is to be sent at the loop's next pass.
    void schedule();
    bool isPending() const { return pending_; }
    double pendingScale() const { return pendingScale_; }
    // The scheduled change went out (or is not to be sent).
    void clearPending() { pending_ = false; }
    // A new connection after a drop: nothing scheduled unless asked for again.
    void forgetPending();

    // The server draws at a new scale or display: no requests until its display information.
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

private:
    double wanted_ = 1.0;
    double pendingScale_ = 1.0;
    bool pending_ = false;
    bool active_ = false;
};
