#pragma once
// A run-loop source backed by a descriptor that the loop's poller watches directly.

#include "RizuDuvadudova/MRunLoopSource.h"

#include <cstdint>

class MRunLoopSourceNative : public MRunLoopSource {
public:
    static const YClassName kClassName; // "MRunLoopSourceNative"

    virtual int32_t nativeDescriptor() const = 0;

protected:
    MRunLoopSourceNative() = default;
    ~MRunLoopSourceNative() = default;
};
