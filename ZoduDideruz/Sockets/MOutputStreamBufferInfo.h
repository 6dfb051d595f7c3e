#pragma once
// An output stream that holds written bytes until they go out, and tells how many it holds.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MOutputStreamBufferInfo : public MObject {
public:
    static const YClassName kClassName; // "MOutputStreamBufferInfo"

    virtual uint64_t bufferedBytes() const = 0;

protected:
    MOutputStreamBufferInfo() = default;
    ~MOutputStreamBufferInfo() = default;
};
