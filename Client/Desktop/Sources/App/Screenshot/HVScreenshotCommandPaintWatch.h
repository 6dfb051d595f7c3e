#pragma once
// The screenshot job's watch on an RDP server's paints, which come in many updates: the part of
// the screen painted since the connect (or the last resize), the time of the last paint, and
// whether the first frame was validated. The picture may be taken once the frame was validated,
// every pixel of the screen was painted and a quiet time passed without a paint. Paints come on
// the session thread, the rest on the main thread: all of it is kept under one mutex.

#include "Engine/RemoteConnection/HVPaintedArea.h"
#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>
#include <mutex>

class HVScreenshotCommandPaintWatch {
public:
    explicit HVScreenshotCommandPaintWatch(double quietSeconds);

    // Forgets what was painted (a new connect).
    void clear();
    // A rectangle a paint changed, at the monotonic clock's now.
    void painted(const YIntRect& rect);
    // A new size is a new screen: it has to be painted whole again (an empty size changes nothing).
    void sizeChanged(int64_t width, int64_t height);
    void validated();
    // Whether the picture of a screen of this size may be taken now.
    bool isReady(const YIntSize& size);

private:
    const uint64_t quietMicroseconds_;
    std::mutex paintMutex_;
    HVPaintedArea paintedArea_;
    YIntRect screen_{};
    uint64_t lastPaint_ = 0;
    bool validated_ = false;
};
