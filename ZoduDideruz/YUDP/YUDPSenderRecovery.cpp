/*
 * Clears the per-acknowledgement findings in beginAck, while the recovery state, its point and the
 * loss mark last across acknowledgements.
 */
#include "ZoduDideruz/YUDP/YUDPSenderRecovery.h"

#include "ZoduDideruz/YUDP/YUDPPacket.h"

void YUDPSenderRecovery::beginAck()
{
    lossSeen_ = false;
    newlyLost_ = 0;
    fastRetransmitted_ = nullptr;
}

void YUDPSenderRecovery::markLoss(uint16_t sequence, bool first)
{
    // The mark may be left from an earlier acknowledgement, so the first loss replaces it even
    // with an older number.
    if (first || YUDPPacket::seqAfter(sequence, lossMark_)) lossMark_ = sequence;
}

bool YUDPSenderRecovery::leaveIfPassed(uint16_t cumulative)
{
    if (state_ != 1 || YUDPPacket::seqAfter(point_, cumulative)) return false;
    state_ = 0;
    return true;
}

bool YUDPSenderRecovery::enterForFewLosses()
{
    if (newlyLost_ > kRecoveryLosses) return false;
    state_ = 1;
    point_ = lossMark_;
    return true;
}
