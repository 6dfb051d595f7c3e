#pragma once
// The live settings of a VNC session on the session thread: the settings the user interface
// hands in, which wait for the thread's next pass, the depths in effect on the connection (the
// pixels the server sends, the framebuffer's), and a change of them that waits for its moment:
// the server may not be sent a new pixel format while an update request is unanswered, unless it
// sends its updates by itself. The session's mutex guards this.

#include "Engine/ServerList/RFBServerSettings.h"

#include <cstdint>

class RFBConnectionLiveSettingsState {
public:
    // The user interface's copy of the settings, which a later hand-over replaces, until the
    // session thread takes it.
    void handOver(YSmartPtr<RFBServerSettings> settings) { handedOver_ = std::move(settings); }
    bool hasHandedOver() const { return handedOver_ != nullptr; }
    RFBServerSettings* handedOver() const { return handedOver_.get(); }
    YSmartPtr<RFBServerSettings> takeHandedOver() { return std::move(handedOver_); }

    // The depths the connection uses now.
    int32_t serverDepth() const { return serverDepth_; }
    int32_t framebufferDepth() const { return framebufferDepth_; }
    void setServerDepth(int32_t depth) { serverDepth_ = depth; }
    void setFramebufferDepth(int32_t depth) { framebufferDepth_ = depth; }

    // The active settings ask for these depths: a change waits when either differs. True when
    // the server's depth differs.
    bool wantDepths(int32_t serverDepth, int32_t framebufferDepth);
    bool isFormatPending() const { return formatPending_; }
    // The loop's step: true (and no longer pending) when a waiting change may go out now.
    bool takeFormatChange(bool requestUnanswered, bool continuousUpdates);
    // Settings handed over or a depth change wait for the loop's next pass, which may need no
    // update request unanswered.
    bool isChangeWaiting() const { return hasHandedOver() || formatPending_; }
    // A new connection: nothing waits.
    void resetForConnect() { formatPending_ = false; }

private:
    YSmartPtr<RFBServerSettings> handedOver_;
    int32_t serverDepth_ = 0;
    int32_t framebufferDepth_ = 0;
    bool formatPending_ = false;
};
