#pragma once
// One drag from the remote screen or drop onto it, as an Apple server numbers it: the session id
// the client chose and sent, the time until which the server's drag reply is taken, and the
// clipboard the reply fills. The VNC session makes a new one for every connect; it starts
// sessions and hands replies over under its own lock, and the viewer reads the clipboard and
// finishes the session on the main thread.

#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <mutex>

class YData;

class HVAppleDrag : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // How long a server's reply is taken after a start.
    static constexpr double kSessionLifetime = 10.0;

    HVAppleDrag();
    ~HVAppleDrag() override;
    void* cast(YClassName name) const override;

    // A new non-zero id, valid for kSessionLifetime seconds from now (the monotonic clock).
    uint32_t startDragSession();
    uint32_t startDropSession();
    // Fills the clipboard from the scrap: 0, or -1 before any start and after the expiry (the
    // reply's id is only logged; the time alone decides).
    YResult processServerDragReply(uint32_t sessionId, const YData* scrap);
    // Empties the clipboard; the id and the expiry stay.
    void finishSession();

    HVClipboard* clipboard() const { return clipboard_.get(); }
    uint32_t sessionId() const;

private:
    uint32_t startSession(const char* kind);

    mutable std::mutex mutex_;
    uint32_t sessionId_ = 0;
    bool started_ = false;
    uint64_t expiryMicroseconds_ = 0;
    YSmartPtr<HVClipboard> clipboard_;
};
