#pragma once
// Where the remote pointer is, in remote desktop coordinates (1 x, 2 y, floats on the wire).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageCursorLocation : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageCursorLocation(double x = 0, double y = 0) : HVPVideoMessage(kHVPVideoCursorLocation), x_(x), y_(y) {}
    double x() const { return x_; }
    double y() const { return y_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    double x_;
    double y_;
};
