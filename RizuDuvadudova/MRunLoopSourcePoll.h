#pragma once
// A run-loop source that answers readiness by being asked, rather than through a descriptor.

#include "RizuDuvadudova/MRunLoopSource.h"

#include <cstdint>

// Run-loop event bits exchanged between streams and run loops.
inline constexpr int32_t kYRunLoopEventRead = 1;
inline constexpr int32_t kYRunLoopEventWrite = 2;
inline constexpr int32_t kYRunLoopEventError = 4;
inline constexpr int32_t kYRunLoopEventEnd = 8;

class MRunLoopSourcePoll : public MRunLoopSource {
public:
    static const YClassName kClassName; // "MRunLoopSourcePoll"

    // The ready events among the requested ones (bits above).
    virtual int32_t poll(int32_t requestedEvents) = 0;

protected:
    MRunLoopSourcePoll() = default;
    ~MRunLoopSourcePoll() = default;
};
