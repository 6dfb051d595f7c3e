#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YLog.h"

#include <cmath>

const YClassName YGLPanRecognizer::kClassName = "YGLPanRecognizer";

namespace {

// Displacement from a start point with y growing upwards.
YPoint displacement(YPoint start, YPoint now) { return YMakePoint(now.x - start.x, start.y - now.y); }

double length(YPoint v) { return std::hypot(v.x, v.y); }

} // namespace

YSmartPtr<YGLPanRecognizer> YGLPanRecognizer::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPanRecognizer> recognizer = YMake<YGLPanRecognizer>();
    recognizer->setDefaultsFromRenderManager(manager);
    return recognizer;
}

void* YGLPanRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTouchCountedRecognizer::cast(name);
}

int32_t YGLPanRecognizer::priority() const { return 1; }

bool YGLPanRecognizer::sameDirection(YPoint a, YPoint b)
{
    double la = length(a), lb = length(b);
    if (la == 0 || lb == 0) return true;
    return (a.x * b.x + a.y * b.y) / (la * lb) > kSameDirectionCosine;
}

// Walks the counted touches: each gets a start point the first time; the reference touch's
// displacement is the translation, which a larger component of another finger replaces.
YGLPanRecognizer::Collected YGLPanRecognizer::collectTranslation(YGLMultiTouchEvent* event)
{
    Collected out;
    for (uint64_t i = 0; event->touches && i < event->touches->count(); ++i) {
        const YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(i));
        if (!acceptsTouch(touch)) continue;
        size_t j = size_t(out.count++);
        if (startPoints.size() < j + 1) startPoints.push_back(touch->location);
        YPoint moved = displacement(startPoints[j], touch->location);
        if (j == 0) {
            out.reference = touch->location;
            out.translation = moved;
            continue;
        }
        if (!sameDirection(out.translation, moved)) {
            YLog("YGLPanRecognizer", this, kYLogLevelDebug, "PAN VECTOR TWISTED!!1");
            return out;
        }
        if (std::fabs(moved.x) > std::fabs(out.translation.x)) out.translation.x = moved.x;
        if (std::fabs(moved.y) > std::fabs(out.translation.y)) out.translation.y = moved.y;
    }
    out.ok = countInRange(out.count);
    if (!out.ok) out.translation = {0, 0};
    return out;
}

void YGLPanRecognizer::send(int32_t eventState, YPoint location, YPoint moved, YPoint speed)
{
    sendToView(YGLPanEvent::create(eventState, int64_t(startPoints.size()), location.x, location.y, moved.x, moved.y,
                                   speed.x, speed.y)
                   .get());
}

int32_t YGLPanRecognizer::processEvent(YGLMultiTouchEvent* event)
{
    if (!event) return state;
    bool ended = event->allTouchesEnded();
    switch (state) {
    case kIdle:
        if (ended) break;
        startPoints.clear();
        lastSampleTranslation = {0, 0};
        state = collectTranslation(event).ok ? kPossible : kFailed;
        break;
    case kPossible: {
        if (ended) {
            state = kIdle;
            break;
        }
        Collected collected = collectTranslation(event);
        if (!collected.ok) {
            state = kFailed;
        } else if (length(collected.translation) > kThreshold) {
            state = kRecognized;
            lastSampleTime = YGLRenderManager::now();
            anchor = collected.reference;
            translation = {0, 0};
            velocity = {0, 0};
            send(0, anchor, translation, velocity);
        }
        break;
    }
    case kRecognized:
        whileRecognized(event);
        break;
    default:
        if (ended) state = kIdle;
        break;
    }
    return state;
}

void YGLPanRecognizer::whileRecognized(YGLMultiTouchEvent* event)
{
    if (event->allTouchesEnded()) {
        state = kIdle;
        const YGLTouch* first = event->touches && event->touches->count() > 0
                                    ? YCastPtr<YGLTouch>(event->touches->objectAtIndex(0))
                                    : nullptr;
        YPoint where = first ? first->location : YMakePoint(anchor.x + translation.x, anchor.y - translation.y);
        send(2, where, translation, {0, 0});
        return;
    }
    int64_t count = 0;
    const YGLTouch* reference = nullptr;
    for (uint64_t i = 0; event->touches && i < event->touches->count(); ++i) {
        const YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(i));
        if (!acceptsTouch(touch)) continue;
        if (count++ == 0) reference = touch;
    }
    if (!countInRange(count) || !reference || startPoints.empty()) {
        state = kIdle;
        send(2, startPoints.empty() ? anchor : startPoints[0], translation, {0, 0});
        return;
    }
    YPoint where = reference->location;
    double now = YGLRenderManager::now();
    double elapsed = now - lastSampleTime;
    if (elapsed > kSampleInterval) {
        YPoint current = displacement(startPoints[0], where);
        velocity = YMakePoint(std::trunc(current.x - lastSampleTranslation.x) / elapsed,
                              std::trunc(current.y - lastSampleTranslation.y) / elapsed);
        lastSampleTime = now;
        lastSampleTranslation = current;
    }
    translation = displacement(anchor, where);
    send(1, where, translation, velocity);
}
