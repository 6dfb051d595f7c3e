#pragma once
// The extended clipboard of a VNC session: whether the server announced it, its caps (the
// actions it takes and its size limit per format), and the clipboard announced to it and kept
// for its request when the clipboard is larger than the server takes unasked. The session
// reads and writes the messages; its mutex guards this.

#include "Engine/RFB/Session/RFBClipboard.h"

#include <array>
#include <cstdint>

class RFBConnectionExtendedClipboard {
public:
    bool isActive() const { return active_; }
    // True when this turned it on (the session announces the new clipboard mode then).
    bool activate();
    void reset();

    // The server's caps message: its flags and the limits of text, RTF, HTML and DIB.
    void setServerCaps(uint32_t flags, const std::array<uint32_t, 4>& maxSizes);
    uint32_t capsFlags() const { return capsFlags_; }
    // Gives the clipboard the server's newest caps.
    void applyCaps(RFBClipboard* clipboard) const;

    // What the clipboard can provide of the formats the server takes.
    uint32_t offeredFormats(RFBClipboard* clipboard) const;
    // Whether the server takes the clipboard unasked: it takes provides, and every offered format
    // fits its limit as sent (text and RTF with a CR for every LF and their terminator).
    bool fitsUnasked(RFBClipboard* clipboard) const;

    // The clipboard announced and kept for the server's request (null: none).
    void offer(RFBClipboard* clipboard) { offered_ = clipboard; }
    RFBClipboard* offered() const { return offered_.get(); }
    // Readies the kept clipboard to answer a request: only the formats asked for go out.
    void prepareAnswer(uint32_t wanted) const;

private:
    YSmartPtr<RFBClipboard> offered_;
    std::array<uint32_t, 4> maxSizes_{};
    uint32_t capsFlags_ = 0;
    bool active_ = false;
};
