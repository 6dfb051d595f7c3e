/*
 * Groups incoming multi-touch events into sequences and judges each sequence once all its touches
 * have ended. processEvent collects the touches and the times, endSequence decides the outcome,
 * and the resulting state tells the next processEvent whether to start over. The run of taps
 * (tapCount and lastTapLocation) outlives a single sequence, while trackedTouches does not.
 */
#include "ZoduDideruz/GLToolkit/YGLTapRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include <cmath>

const YClassName YGLTapRecognizer::kClassName = "YGLTapRecognizer";

namespace {

constexpr YPoint kNoRun = {-14, -14};

bool isNoRun(YPoint p) { return p.x == kNoRun.x && p.y == kNoRun.y; }

} // namespace

YGLTapRecognizer::YGLTapRecognizer() : trackedTouches(YMutableArray::array()), lastTapLocation(kNoRun) {}

void* YGLTapRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchCountedRecognizer::cast(name);
}

int32_t YGLTapRecognizer::processEvent(YGLMultiTouchEvent* event)
{
    if (!event) return state;
    double now = YGLRenderManager::now();
    if (state != kPossible) {
        // A new touch sequence; a long pause, a failure or a completed multi-tap ends the run.
        beginTime = now;
        // The pause runs from the last lift to this touch. The test reads the state of the
        // previous sequence, so it must come before state is overwritten below.
        if (now - endTime > kMaximumDuration || state == kFailed || (state == kRecognized && mode == 1)) {
            tapCount = 0;
            lastTapLocation = kNoRun;
        }
        trackedTouches->removeAllObjects();
        state = kPossible;
    }
    for (uint64_t i = 0; event->touches && i < event->touches->count(); ++i) {
        YObject* touch = event->touches->objectAtIndex(i);
        // A finger comes back in event after event; without this check its down and up would count
        // as two touches.
        if (!trackedTouches->containsObject(touch)) trackedTouches->addObject(touch);
    }
    if (event->allTouchesEnded()) {
        // Must be set before endSequence, which measures the duration from it.
        endTime = now;
        endSequence();
    }
    return state;
}

bool YGLTapRecognizer::sequenceFailed() const
{
    int64_t count = int64_t(trackedTouches->count());
    if (endTime - beginTime > kMaximumDuration || !countInRange(count)) return true;
    for (uint64_t i = 0; i < trackedTouches->count(); ++i)
        if (const YGLTouch* touch = YCastPtr<YGLTouch>(trackedTouches->objectAtIndex(i)); touch && touch->pathLength > kMaximumTravel)
            return true;
    return false;
}

// The distance is taken from the first tap of the run, which stays the anchor: after taps at x =
// 100 and 125, one at 131 is 31 away and restarts the count, though it is only 6 from the second.
void YGLTapRecognizer::countTap(YPoint where)
{
    if (isNoRun(lastTapLocation)) {
        tapCount = 1;
        lastTapLocation = where;
    } else if (std::hypot(where.x - lastTapLocation.x, where.y - lastTapLocation.y) <= kRunRadius) {
        ++tapCount;
    } else {
        tapCount = 1;
        lastTapLocation = where;
    }
}

void YGLTapRecognizer::endSequence()
{
    if (sequenceFailed()) {
        state = kFailed;
        return;
    }
    YPoint where = centroidOf(trackedTouches.get());
    countTap(where);
    int64_t touches = int64_t(trackedTouches->count());
    if (mode == 1) {
        if (tapCount != requiredTaps) {
            // Idle is neither failed nor recognised, so the next touch opens a new sequence but
            // keeps the count.
            state = kIdle;
            return;
        }
        state = kRecognized;
        sendToView(YGLTapEvent::create(touches, requiredTaps, where.x, where.y).get());
        return;
    }
    state = kRecognized;
    // In mode 0 a recognised state does not end the run at the next touch, so a full run is
    // cleared here.
    if (tapCount == requiredTaps) {
        tapCount = 0;
        lastTapLocation = kNoRun;
    }
    sendToView(YGLTapEvent::create(touches, 1, where.x, where.y).get());
}
