#pragma once
// The VNC session's clipboard exchange with its server: the rich clipboard's and the extended
// clipboard's state, the id of the Apple promise request now open (0: none), and the local
// clipboard that waits for the message loop to send it (a newer one replaces it). A new
// connection forgets what the old server said; the clipboard waiting to be sent stays. The
// session reads and writes the messages; its mutex guards this.

#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/RFB/Session/RFBConnectionExtendedClipboard.h"
#include "Engine/RFB/Session/RFBConnectionRichClipboard.h"

#include <cstdint>

class RFBConnectionClipboardState {
public:
    RFBConnectionRichClipboard& rich() { return rich_; }
    const RFBConnectionRichClipboard& rich() const { return rich_; }
    RFBConnectionExtendedClipboard& extended() { return extended_; }
    const RFBConnectionExtendedClipboard& extended() const { return extended_; }

    uint32_t applePromiseRequestId() const { return applePromiseRequestId_; }
    void setApplePromiseRequestId(uint32_t id) { applePromiseRequestId_ = id; }
    // Whether the id answers the promise request now open.
    bool isApplePromiseRequest(uint32_t id) const
    {
        return applePromiseRequestId_ != 0 && id == applePromiseRequestId_;
    }

    // The clipboard for the loop to send; a newer one replaces it.
    void keepPending(YSmartPtr<RFBClipboard> clipboard) { pending_ = std::move(clipboard); }
    bool hasPending() const { return pending_ != nullptr; }
    // The clipboard to send now; none waits after.
    YSmartPtr<RFBClipboard> takePending();

    // A new connection: what the server said is forgotten.
    void resetForConnect();

private:
    RFBConnectionRichClipboard rich_;
    RFBConnectionExtendedClipboard extended_;
    uint32_t applePromiseRequestId_ = 0;
    YSmartPtr<RFBClipboard> pending_;
};
