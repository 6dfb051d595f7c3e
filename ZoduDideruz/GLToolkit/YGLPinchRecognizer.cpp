/*
 * Turns a stream of multi-touch events into zoom and pan events by moving through idle, possible,
 * recognized and failed states. processEvent picks the step for the current state, and
 * updateTouchPair supplies that step with the midpoint and distance of the two tracked touches.
 * The pair's first positions give a baseline and a start distance. Motion across the baseline
 * fails the gesture, while a large enough change of distance recognises it. From then on each
 * update sends one zoom and one pan event, in that order, until the touches end or the pair
 * breaks.
 */
#include "ZoduDideruz/GLToolkit/YGLPinchRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "RizuDuvadudova/YConsole.h"

#include <cmath>

const YClassName YGLPinchRecognizer::kClassName = "YGLPinchRecognizer";

void* YGLPinchRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLMultiTouchRecognizer::cast(name);
}

YPoint YGLPinchRecognizer::midpoint() const
{
    // The origin is also a possible real midpoint, so updateTouchPair reports separately whether
    // there is a pair.
    if (!firstTouch || !secondTouch) return {0, 0};
    return YMakePoint((firstTouch->location.x + secondTouch->location.x) * 0.5,
                      (firstTouch->location.y + secondTouch->location.y) * 0.5);
}

double YGLPinchRecognizer::touchDistance() const
{
    if (!firstTouch || !secondTouch) return 0;
    return std::hypot(firstTouch->location.x - secondTouch->location.x, firstTouch->location.y - secondTouch->location.y);
}

// Keeps the tracked touches that still count and fills empty slots from the event, stopping as
// soon as both are filled.
bool YGLPinchRecognizer::updateTouchPair(YGLMultiTouchEvent* event, YPoint& mid, double& distance)
{
    if (!acceptsTouch(firstTouch.get())) firstTouch = nullptr;
    if (!acceptsTouch(secondTouch.get())) secondTouch = nullptr;
    for (uint64_t i = 0; event->touches && i < event->touches->count(); ++i) {
        YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(i));
        if (acceptsTouch(touch)) {
            // The comparisons with the other slot keep one touch from filling both, even if the
            // event lists it twice.
            if (!firstTouch && touch != secondTouch.get()) firstTouch = touch;
            else if (!secondTouch && touch != firstTouch.get()) secondTouch = touch;
        }
        if (firstTouch && secondTouch) {
            mid = midpoint();
            distance = touchDistance();
            // Kept for sendEnded, which runs when the pair may already be gone.
            lastMidpoint = mid;
            return true;
        }
    }
    mid = {0, 0};
    distance = 0;
    return false;
}

// Needs both touches set. For (0, 0) and (30, 40) it gives A = -40, B = 30, C = 0 and length 50.
void YGLPinchRecognizer::captureBaseline()
{
    YPoint p1 = firstTouch->location, p2 = secondTouch->location;
    baselineA = p1.y - p2.y;
    baselineB = p2.x - p1.x;
    baselineC = p1.x * p2.y - p2.x * p1.y;
    baselineLength = std::hypot(baselineA, baselineB);
}

int32_t YGLPinchRecognizer::processEvent(YGLMultiTouchEvent* event)
{
    if (!event) return state;
    bool final = event->allTouchesEnded();
    if (state == kIdle) {
        if (final) return state;
        // Cleared on every event while idle, so both touches of a new pair must come from the same
        // event.
        firstTouch = nullptr;
        secondTouch = nullptr;
        YPoint mid;
        if (updateTouchPair(event, mid, startDistance)) {
            state = kPossible;
            captureBaseline();
        }
    } else if (state == kPossible) {
        if (final) state = kIdle;
        else whilePossible(event);
    } else if (state == kRecognized) {
        if (final) {
            state = kIdle;
            sendEnded();
        } else {
            whileRecognized(event);
        }
    } else if (final) {
        // A failed gesture stays failed until all touches have ended; only then can a new pair be
        // tracked.
        state = kIdle;
    }
    return state;
}

void YGLPinchRecognizer::whilePossible(YGLMultiTouchEvent* event)
{
    YPoint mid;
    double distance = 0;
    if (!updateTouchPair(event, mid, distance)) {
        state = kFailed;
        return;
    }
    // The signed distance of the midpoint from the line through the starting positions.
    double deflection = (baselineA * mid.x + baselineB * mid.y + baselineC) / baselineLength;
    YConsolePrint("PINCH DEFLECTION is %f", deflection);
    // Deflection is signed, so the absolute value limits both sides. With A = -40, B = 30, C = 0
    // and length 50, a midpoint of (40, 20) gives -20, which still passes.
    if (std::fabs(deflection) > kDeflectionLimit) {
        YConsolePrint("PINCH DEFLECTION FAIL");
        state = kFailed;
        return;
    }
    // Spreading and closing both count: from 100, a distance of 120 or 80 keeps waiting, and 130
    // or 70 recognises.
    if (std::fabs(distance - startDistance) <= kDistanceThreshold) return;
    state = kRecognized;
    // Later scales divide by this distance, not by startDistance, so the zoom does not jump by the
    // threshold.
    recognitionDistance = distance;
    scale = distance / distance;
    lastUpdateTime = YGLRenderManager::now();
    sendToView(YGLZoomEvent::create(0, 2, mid.x, mid.y, float(scale), 0).get());
    sendToView(YGLPanEvent::create(0, 1, mid.x, mid.y, 0, 0, 0, 0).get());
    panOrigin = mid;
    YConsolePrint("PINCH STRIIKE!");
}

void YGLPinchRecognizer::whileRecognized(YGLMultiTouchEvent* event)
{
    YPoint mid;
    double distance = 0;
    if (!updateTouchPair(event, mid, distance)) {
        // Goes to idle rather than failed, so a finger still down can form a new pair with another
        // one.
        state = kIdle;
        sendEnded();
        return;
    }
    double now = YGLRenderManager::now();
    double interval = now - lastUpdateTime;
    // Two events of one instant have no rate of change.
    float velocity = interval > 0 ? float(std::fabs(startDistance - distance) / interval) : 0;
    lastUpdateTime = now;
    scale = distance / recognitionDistance;
    sendToView(YGLZoomEvent::create(1, 2, mid.x, mid.y, float(scale), velocity).get());
    sendToView(YGLPanEvent::create(1, 1, mid.x, mid.y, mid.x - panOrigin.x, panOrigin.y - mid.y, 0, 0).get());
}

void YGLPinchRecognizer::sendEnded()
{
    // Uses the midpoint and scale of the last update with a full pair, because the ending event is
    // not measured.
    YPoint mid = lastMidpoint;
    sendToView(YGLZoomEvent::create(2, 2, mid.x, mid.y, float(scale), 0).get());
    sendToView(YGLPanEvent::create(2, 1, mid.x, mid.y, mid.x - panOrigin.x, panOrigin.y - mid.y, 0, 0).get());
}
