/*
 * Empties the pending slot or the server's state; takes no lock itself.
 */
#include "Engine/RFB/Session/RFBConnectionClipboardState.h"

YSmartPtr<RFBClipboard> RFBConnectionClipboardState::takePending()
{
    YSmartPtr<RFBClipboard> clipboard = std::move(pending_);
    // Keeps hasPending() false whatever the move left.
    pending_ = nullptr;
    return clipboard;
}

void RFBConnectionClipboardState::resetForConnect()
{
    rich_.reset();
    // With 0, isApplePromiseRequest() rejects every id.
    applePromiseRequestId_ = 0;
    extended_.reset();
}
