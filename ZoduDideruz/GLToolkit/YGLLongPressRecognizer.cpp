/*
 * Turns multi-touch events and a timer animation into press events for the view. processEvent
 * merges the touches, starts the timer and handles failure, change and end, while the step to
 * recognised comes from setValueForProperty when the animation reaches 1. Both paths share the
 * state, the current touches and the touches noted when the hold began, so a failed hold has to
 * stop its timer.
 */
#include "ZoduDideruz/GLToolkit/YGLLongPressRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLLongPressRecognizer::kClassName = "YGLLongPressRecognizer";

YGLLongPressRecognizer::YGLLongPressRecognizer()
    : currentTouches(YMutableArray::array()), initialTouches(YMutableArray::array())
{
}

void* YGLLongPressRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchCountedRecognizer::cast(name);
}

int32_t YGLLongPressRecognizer::priority() const { return 2; }

bool YGLLongPressRecognizer::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kHoldTimerKey) return false;
    const YNumber* progress = YCastPtr<YNumber>(value);
    // Values on the way, such as 0.5, count as handled but send nothing.
    if (!progress || progress->floatValue() < 1.0f) return true;
    state = kRecognized;
    send(0);
    return true;
}

void YGLLongPressRecognizer::resetTouches()
{
    holdTimerStarted = false;
    currentTouches->removeAllObjects();
    initialTouches->removeAllObjects();
}

YPoint YGLLongPressRecognizer::centroid()
{
    // When the last touch has gone, the ended event reports the centre worked out by the previous
    // send.
    if (currentTouches->count() > 0) lastCentroid = centroidOf(currentTouches.get());
    return lastCentroid;
}

// Touches missing from the event stay in the list; they leave it only by ending. A null array adds
// nothing, but ended touches are still removed.
void YGLLongPressRecognizer::mergeTouches(const YArray* touches)
{
    for (uint64_t i = 0; touches && i < touches->count(); ++i)
        if (YGLTouch* touch = YCastPtr<YGLTouch>(touches->objectAtIndex(i)); touch && !currentTouches->containsObject(touch))
            currentTouches->addObject(touch);
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (uint64_t i = currentTouches->count(); i > 0; --i) {
        const YGLTouch* touch = YCastPtr<YGLTouch>(currentTouches->objectAtIndex(i - 1));
        if (touch && touch->phase == YGLTouch::kEnded) currentTouches->removeObjectAtIndex(i - 1);
    }
}

bool YGLLongPressRecognizer::hasLostInitialTouch() const
{
    for (uint64_t i = 0; i < initialTouches->count(); ++i) {
        const YGLTouch* touch = YCastPtr<YGLTouch>(initialTouches->objectAtIndex(i));
        if (!touch || touch->phase == YGLTouch::kEnded || !currentTouches->containsObject(touch)) return true;
    }
    return false;
}

bool YGLLongPressRecognizer::hasMovedTooFar() const
{
    if (hasLostInitialTouch()) return true;
    // pathLength is the distance travelled, not the distance from the start: 15 points out and 15
    // back make 30 and fail, while exactly 20 passes.
    for (uint64_t i = 0; i < initialTouches->count(); ++i)
        if (const YGLTouch* touch = YCastPtr<YGLTouch>(initialTouches->objectAtIndex(i)); touch && touch->pathLength > kMovementLimit)
            return true;
    return false;
}

void YGLLongPressRecognizer::stopHoldTimer() { stopAnimations(kHoldTimerKey, kRevertToStart); }

void YGLLongPressRecognizer::startHoldTimer()
{
    if (YGLRenderManager* manager = renderManager())
        manager->animateProperty(this, YNumber::numberWithFloat(0).get(), YNumber::numberWithFloat(1).get(), kHoldTimerKey,
                                 false, kHoldDuration, 0, false);
    holdTimerStarted = true;
    // Copies the touches so that later merges leave this list alone. A finger that joins during
    // the hold is not in it, and may move or lift without failing the press.
    initialTouches->removeAllObjects();
    for (uint64_t i = 0; i < currentTouches->count(); ++i)
        initialTouches->addObject(currentTouches->objectAtIndex(i));
}

// The count is of touches still down, so it is 0 once the last finger lifts.
void YGLLongPressRecognizer::send(int32_t eventState)
{
    YPoint where = centroid();
    sendToView(YGLLongPressEvent::create(eventState, int64_t(currentTouches->count()), where.x, where.y).get());
}

int32_t YGLLongPressRecognizer::fail(bool tellView)
{
    // setValueForProperty does not look at the state, so a timer left running would turn a failed
    // press into a recognised one.
    stopHoldTimer();
    state = kFailed;
    if (tellView) send(2);
    return state;
}

int32_t YGLLongPressRecognizer::processEvent(YGLMultiTouchEvent* event)
{
    if (!event) return state;
    // A failed press starts over with the next event, whatever touches that event brings.
    if (state == kIdle || state == kFailed) {
        state = kPossible;
        holdTimerStarted = false;
        currentTouches->removeAllObjects();
        stopHoldTimer();
    }
    mergeTouches(event->touches.get());
    int64_t count = int64_t(currentTouches->count());
    if (count > maximumTouches) return fail(true);
    if (state == kPossible) {
        if (!countInRange(count)) return fail(false);
        if (!holdTimerStarted) startHoldTimer();
        else if (hasMovedTooFar()) return fail(false);
    }
    if (state == kRecognized) {
        holdTimerStarted = false;
        // Only lost touches matter from here on; the travel limit applies to the hold alone.
        // Returning at once leaves the state failed, not idle.
        if (hasLostInitialTouch()) {
            state = kFailed;
            send(2);
            return state;
        }
        send(1);
    }
    if (event->allTouchesEnded()) {
        resetTouches();
        state = kIdle;
    }
    return state;
}
