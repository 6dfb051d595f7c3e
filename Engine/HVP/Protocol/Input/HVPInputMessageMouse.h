#pragma once
// A pointer event: time (1, seconds since 2001), position (2, 3), buttons (4), the connection's
// flag (5) and the movement (6, 7). Coordinates are doubles here and floats on the wire.

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

class HVPInputMessageMouse : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageMouse() : HVPInputMessage(kHVPInputMouse) {}
    HVPInputMessageMouse(double time, double x, double y, uint32_t buttons, bool flag, double dx, double dy)
        : HVPInputMessage(kHVPInputMouse), time_(time), x_(x), y_(y), buttons_(buttons), flag_(flag), dx_(dx), dy_(dy)
    {
    }
    void* cast(YClassName name) const override;

    double time() const { return time_; }
    double x() const { return x_; }
    double y() const { return y_; }
    uint32_t buttons() const { return buttons_; }
    bool flag() const { return flag_; }
    double dx() const { return dx_; }
    double dy() const { return dy_; }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double time_ = 0;
    double x_ = 0;
    double y_ = 0;
    uint32_t buttons_ = 0;
    bool flag_ = false;
    double dx_ = 0;
    double dy_ = 0;
};
