/*
 * Gathers paints into an area and a timestamp that isReady() weighs together; validated_ is never
 * reset here, so one validated frame still counts after a clear or a resize.
 */
#include "HVScreenshotCommandPaintWatch.h"

#include "RizuDuvadudova/YTime.h"

HVScreenshotCommandPaintWatch::HVScreenshotCommandPaintWatch(double quietSeconds)
    : quietMicroseconds_(uint64_t(quietSeconds * 1e6))
{
}

void HVScreenshotCommandPaintWatch::clear()
{
    std::lock_guard<std::mutex> lock(paintMutex_);
    paintedArea_.clear();
}

void HVScreenshotCommandPaintWatch::painted(const YIntRect& rect)
{
    std::lock_guard<std::mutex> lock(paintMutex_);
    lastPaint_ = YMonotonicMicroseconds();
    paintedArea_.add(rect);
}

void HVScreenshotCommandPaintWatch::sizeChanged(int64_t width, int64_t height)
{
    std::lock_guard<std::mutex> lock(paintMutex_);
    if (width > 0 && height > 0) paintedArea_.clear();
}

void HVScreenshotCommandPaintWatch::validated()
{
    std::lock_guard<std::mutex> lock(paintMutex_);
    validated_ = true;
}

bool HVScreenshotCommandPaintWatch::isReady(const YIntSize& size)
{
    std::lock_guard<std::mutex> lock(paintMutex_);
    if (!validated_ || size.width <= 0 || size.height <= 0) return false;
    screen_ = YIntRect{0, 0, size.width, size.height};
    // Both clock reads happen under the mutex, so the unsigned difference cannot wrap. With 0.5 s,
    // 499999 microseconds after the last paint is too early and 500000 is enough.
    if (YMonotonicMicroseconds() - lastPaint_ < quietMicroseconds_) return false;
    return paintedArea_.covers(screen_.width, screen_.height);
}
