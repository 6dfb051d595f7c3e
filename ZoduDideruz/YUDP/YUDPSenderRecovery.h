#pragma once
// The YUDP sender's loss recovery: what the acknowledgement being handled showed lost (whether
// any, how many newly, the newest lost number, the one data packet retransmitted at once), and
// whether the sender is in recovery until the peer's cumulative number reaches the point where
// it began. Not locked: the sender's mutex guards it.

#include <cstdint>

struct YUDPSendBuffer;

class YUDPSenderRecovery {
public:
    // Recovery is entered for a handful of new losses; more only tell the window controller.
    static constexpr int64_t kRecoveryLosses = 4;

    // A new acknowledgement: nothing seen lost yet.
    void beginAck();
    void noteLoss() { lossSeen_ = true; }
    bool lossSeen() const { return lossSeen_; }
    // A packet lost for the first time.
    void countNewLoss() { ++newlyLost_; }
    int64_t newlyLost() const { return newlyLost_; }
    // The mark moves to a later number (serial-number order), or to any for the first one.
    void markLoss(uint16_t sequence, bool first);
    uint16_t lossMark() const { return lossMark_; }
    YUDPSendBuffer* fastRetransmitted() const { return fastRetransmitted_; }
    void setFastRetransmitted(YUDPSendBuffer* buffer) { fastRetransmitted_ = buffer; }

    bool inRecovery() const { return state_ == 1; }
    // 0 outside recovery, 1 in it.
    int32_t state() const { return state_; }
    // Leaves recovery once the cumulative number is not before its point; true when it left.
    bool leaveIfPassed(uint16_t cumulative);
    // Enters recovery at the loss mark when few were newly lost; true when it entered.
    bool enterForFewLosses();

private:
    int32_t state_ = 0;
    uint16_t point_ = 0;
    bool lossSeen_ = false;
    uint16_t lossMark_ = 0;
    int64_t newlyLost_ = 0;
    YUDPSendBuffer* fastRetransmitted_ = nullptr;
};
