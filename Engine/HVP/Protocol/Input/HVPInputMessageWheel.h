/*
 * Holds one scroll under the kHVPInputWheel type, with all five values 0 until the constructor or
 * decodeFields sets them.
 */
#pragma once
// A scroll: time (1), horizontal and vertical amounts (2, 3) and the position (4, 5), floats on
// the wire.

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

class HVPInputMessageWheel : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageWheel() : HVPInputMessage(kHVPInputWheel) {}
    HVPInputMessageWheel(double time, float horizontal, float vertical, double x, double y)
        : HVPInputMessage(kHVPInputWheel), time_(time), horizontal_(horizontal), vertical_(vertical), x_(x), y_(y)
    {
    }
    void* cast(YClassName name) const override;

    double time() const { return time_; }
    float horizontal() const { return horizontal_; }
    float vertical() const { return vertical_; }
    double x() const { return x_; }
    double y() const { return y_; }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double time_ = 0;
    float horizontal_ = 0;
    float vertical_ = 0;
    // Doubles here although encodeFields sends floats, so a position that has crossed the wire can
    // differ in its last digits from the one given.
    double x_ = 0;
    double y_ = 0;
};
