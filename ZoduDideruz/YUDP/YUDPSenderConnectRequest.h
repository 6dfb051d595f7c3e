#pragma once
// The YUDP sender's connection request: sent with the receive window every 0.5 s until the
// peer accepts, given up after 6 attempts. Not locked: the sender's mutex guards it.

#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include <cstdint>
#include <memory>

class YUDPSenderConnectRequest {
public:
    static constexpr int64_t kAttempts = 6;
    static constexpr double kInterval = 0.5;

    // The request waits to be sent from `time` on.
    void queue(uint32_t window, double time);
    void accepted() { request_ = nullptr; }
    bool isPending() const { return request_ != nullptr; }
    bool isDue(double time) const { return request_ && time >= nextTime_; }
    bool isExhausted() const { return sent_ >= kAttempts; }
    // The pending request with the attempt's number.
    const YUDPPacket& attempt(uint16_t number);
    // The attempt went out (or failed, logged): the next waits the interval.
    void sent(double time);

private:
    std::unique_ptr<YUDPPacket> request_;
    double nextTime_ = -1;
    int64_t sent_ = 0;
};
