#pragma once
// The window controller the YUDP sender uses: slow start up to the threshold, then one segment
// more per window acknowledged; a loss halves the window (quarters it after more than 20 lost
// packets), never below four segments; a time-out goes back to four segments.

#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/YUDP/MYUDPCC.h"

class YUDPCC : public YObject, public MYUDPCC {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YUDPCC(int64_t peerWindow, int64_t maximumPacketSize);
    void* cast(YClassName name) const override;
    using YObject::className;

    void setEncrypted(bool encrypted) override { encrypted_ = encrypted; }
    void setPeerWindow(int64_t window) override { threshold_ = window / 2; }
    void onTimeout() override { window_ = 4 * segmentSize(); }
    void onAck(int64_t acknowledged, int64_t inFlight, double smoothedRTT, double now) override;
    void onLoss(int64_t lost) override;
    int64_t window() const override { return window_; }
    int64_t slowStartThreshold() const override { return threshold_; }
    void exitRecovery() override { accumulator_ = 0; }

    // The segment size: the data payload of a full packet, plain or in its envelope.
    int64_t segmentSize() const;

protected:
    // Slow start: the window grows by what was acknowledged once the window is in use.
    void slowStartAck(int64_t acknowledged, int64_t inFlight);

    int64_t maximumPacketSize_;
    int64_t accumulator_ = 0;
    int64_t window_;
    int64_t threshold_;
    bool encrypted_ = false;
};
