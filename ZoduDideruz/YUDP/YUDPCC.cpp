#include "ZoduDideruz/YUDP/YUDPCC.h"

#include <algorithm>

const YClassName YUDPCC::kClassName = "YUDPCC";

YUDPCC::YUDPCC(int64_t peerWindow, int64_t maximumPacketSize)
    : maximumPacketSize_(maximumPacketSize), window_(4 * (maximumPacketSize - 6)), threshold_(peerWindow / 2)
{
}

void* YUDPCC::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MYUDPCC::kClassName) return static_cast<MYUDPCC*>(const_cast<YUDPCC*>(this));
    return YObject::cast(name);
}

int64_t YUDPCC::segmentSize() const
{
    const int64_t plain = maximumPacketSize_ - 6;
    return encrypted_ ? plain / 16 * 16 - 3 : plain;
}

void YUDPCC::slowStartAck(int64_t acknowledged, int64_t inFlight)
{
    if (acknowledged + inFlight >= window_) window_ += acknowledged;
}

void YUDPCC::onAck(int64_t acknowledged, int64_t inFlight, double, double)
{
    if (window_ <= threshold_) {
        slowStartAck(acknowledged, inFlight);
        return;
    }
    accumulator_ += acknowledged;
    if (accumulator_ >= window_ && acknowledged + inFlight >= window_) {
        accumulator_ -= window_;
        window_ += segmentSize();
    }
}

void YUDPCC::onLoss(int64_t lost)
{
    const int64_t reduced = lost <= 20 ? window_ / 2 : window_ / 4;
    window_ = threshold_ = std::max(reduced, 4 * segmentSize());
    accumulator_ = 0;
}
