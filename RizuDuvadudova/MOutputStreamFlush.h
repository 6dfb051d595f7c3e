#pragma once
// Output streams that can push what they hold down to the device.

#include "RizuDuvadudova/MObject.h"

class MOutputStreamFlush : public MObject {
public:
    static const YClassName kClassName; // "MOutputStreamFlush"

    virtual YResult flush() = 0;

protected:
    MOutputStreamFlush() = default;
    ~MOutputStreamFlush() = default;
};
