#pragma once
// Streams that can move their position.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MStreamSeeking : public MObject {
public:
    static const YClassName kClassName; // "MStreamSeeking"

    // 0, or a negative result with the position unchanged.
    virtual YResult seek(int64_t offset) = 0;
    // The current offset, negative on failure.
    virtual int64_t position() = 0;
    // Moves to the end; the end offset, negative on failure.
    virtual int64_t seekToEnd() = 0;

protected:
    MStreamSeeking() = default;
    ~MStreamSeeking() = default;
};
