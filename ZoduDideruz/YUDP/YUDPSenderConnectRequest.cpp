/*
 * Builds the request once, then stamps that same packet for each attempt and moves its due time on
 * after each send.
 */
#include "ZoduDideruz/YUDP/YUDPSenderConnectRequest.h"

#include <cstring>

void YUDPSenderConnectRequest::queue(uint32_t window, double time)
{
    request_ = std::make_unique<YUDPPacket>();
    request_->type = kYUDPPacketConnectRequest;
    std::memcpy(request_->signature, kYUDPSignature, sizeof kYUDPSignature);
    request_->receiveWindow = window;
    nextTime_ = time;
}

// Needs a pending request: request_ is null before queue and after accepted.
const YUDPPacket& YUDPSenderConnectRequest::attempt(uint16_t number)
{
    request_->attemptNumber = number;
    return *request_;
}

void YUDPSenderConnectRequest::sent(double time)
{
    nextTime_ = time + kInterval;
    ++sent_;
}
