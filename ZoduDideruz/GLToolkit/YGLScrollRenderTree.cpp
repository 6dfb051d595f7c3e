/*
 * Scrolls and zooms a tree of scene objects around one content offset, the content point shown at
 * the middle of the frame. Pan and zoom events submit new values to the render manager while
 * tracking is on. Once it is off, step, called from prepare, lets the motion coast, brings the
 * offset back into the content and springs the zoom into its limits. prepare builds contentMatrix_
 * from the result, and prepareSubtree applies it to the children but not to the scroll bars.
 * Gesture code reads pending values through the getters, while step and the passes use the applied
 * fields.
 */
#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YMath.h"
#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLScrollRenderTree::kClassName = "YGLScrollRenderTree";

namespace {

constexpr double kDecay = 0.9;
constexpr double kStopThreshold = 1.0;
constexpr double kZoomSpring = 10.0;

YSmartPtr<YNumber> boxBool(bool value) { return YNumber::numberWithBool(value); }
YSmartPtr<YGLYPointValue> boxPoint(YPoint point) { return YGLYPointValue::create(point); }

// Halves away from zero, as the view transform wants whole pixels.
float roundAway(double value) { return float(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5)); }

} // namespace

YSmartPtr<YGLScrollRenderTree> YGLScrollRenderTree::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLScrollRenderTree> tree = YMake<YGLScrollRenderTree>();
    tree->setDefaultsFromRenderManager(manager);
    return tree;
}

YGLScrollRenderTree::~YGLScrollRenderTree()
{
    horizontal_ = nullptr;
    vertical_ = nullptr;
}

void* YGLScrollRenderTree::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLRenderTree::cast(name);
}

// --- Properties.

bool YGLScrollRenderTree::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
    switch (key) {
    case kTrackingKey:
        tracking_ = number && number->boolValue();
        // During tracking the gesture code submits an offset already shifted for the zoom, so
        // applyZoomScale must not shift it about the focus a second time. step allows it again.
        if (tracking_) focusZoomAllowed_ = false;
        return true;
    case kZoomingKey:
        zooming_ = number && number->boolValue();
        return true;
    case kContentRectKey: {
        const YGLRectValue* rect = YCastPtr<YGLRectValue>(value);
        applyContentRect(rect ? rect->value() : YRect{});
        return true;
    }
    case kFocusPointKey:
        // A negative x stands for no focus point, and a missing or wrong value falls back to that.
        focus_ = point ? point->value() : YPoint{-1, -1};
        return true;
    case kContentOffsetKey:
        applyContentOffset(point ? point->value() : YPoint{});
        return true;
    case kVelocityKey:
        velocity_ = point ? point->value() : YPoint{};
        return true;
    case kZoomScaleKey:
        applyZoomScale(number ? number->floatValue() : 0.0f);
        return true;
    case kMinZoomScaleKey:
        minZoom_ = number ? number->floatValue() : 0.0f;
        return true;
    case kMaxZoomScaleKey:
        maxZoom_ = number ? number->floatValue() : 0.0f;
        return true;
    case kIndicatorMarginsKey: {
        const YGLMarginValue* margins = YCastPtr<YGLMarginValue>(value);
        margins_ = margins ? margins->value() : YGLMargins{};
        return true;
    }
    case kElasticScrollingKey:
        elasticScrolling_ = number && number->boolValue();
        return true;
    case kElasticZoomingKey:
        elasticZooming_ = number && number->boolValue();
        return true;
    default:
        return YGLRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLScrollRenderTree::valueForProperty(int32_t key) const
{
    switch (key) {
    case kTrackingKey: return boxBool(tracking_);
    case kZoomingKey: return boxBool(zooming_);
    case kContentRectKey: return YGLRectValue::create(contentRect_);
    case kFocusPointKey: return boxPoint(focus_);
    case kContentOffsetKey: return boxPoint(offset_);
    case kVelocityKey: return boxPoint(velocity_);
    case kZoomScaleKey: return YNumber::numberWithFloat(zoom_);
    case kMinZoomScaleKey: return YNumber::numberWithFloat(minZoom_);
    case kMaxZoomScaleKey: return YNumber::numberWithFloat(maxZoom_);
    case kIndicatorMarginsKey: return YGLMarginValue::create(margins_);
    case kElasticScrollingKey: return boxBool(elasticScrolling_);
    case kElasticZoomingKey: return boxBool(elasticZooming_);
    default: return YGLRenderTree::valueForProperty(key);
    }
}

// Reads the value the manager holds for the key, and falls back to the applied field when there is
// no manager or it has no value of that type.
template <class V, class T> T YGLScrollRenderTree::pending(int32_t key, const T& applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<V> value = manager->propertyValue<V>(this, key);
    return value ? value->value() : applied;
}

bool YGLScrollRenderTree::pendingFlag(int32_t key, bool applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->boolValue() : applied;
}

float YGLScrollRenderTree::pendingFloat(int32_t key, float applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->floatValue() : applied;
}

// Lets step change a property within the current pass instead of submitting it for later; without
// a manager the value is written directly.
void YGLScrollRenderTree::applyNow(YObject* value, int32_t key)
{
    if (YGLRenderManager* manager = renderManager()) manager->applyPropertyNow(this, value, key);
    else setValueForProperty(value, key);
}

YRect YGLScrollRenderTree::contentRect() const { return pending<YGLRectValue>(kContentRectKey, contentRect_); }
void YGLScrollRenderTree::setContentRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kContentRectKey); }
void YGLScrollRenderTree::applyContentRect(YRect rect) { contentRect_ = rect; }
YPoint YGLScrollRenderTree::contentOffset() const { return pending<YGLYPointValue>(kContentOffsetKey, offset_); }
void YGLScrollRenderTree::setContentOffset(YPoint offset) { submitProperty(boxPoint(offset).get(), kContentOffsetKey); }
void YGLScrollRenderTree::applyContentOffset(YPoint offset) { offset_ = offset; }
float YGLScrollRenderTree::zoomScale() const { return pendingFloat(kZoomScaleKey, zoom_); }
float YGLScrollRenderTree::minZoomScale() const { return pendingFloat(kMinZoomScaleKey, minZoom_); }
void YGLScrollRenderTree::setMinZoomScale(float zoom) { submitProperty(YNumber::numberWithFloat(zoom).get(), kMinZoomScaleKey); }
float YGLScrollRenderTree::maxZoomScale() const { return pendingFloat(kMaxZoomScaleKey, maxZoom_); }
void YGLScrollRenderTree::setMaxZoomScale(float zoom) { submitProperty(YNumber::numberWithFloat(zoom).get(), kMaxZoomScaleKey); }
YPoint YGLScrollRenderTree::velocity() const { return pending<YGLYPointValue>(kVelocityKey, velocity_); }
YPoint YGLScrollRenderTree::focusPoint() const { return pending<YGLYPointValue>(kFocusPointKey, focus_); }
void YGLScrollRenderTree::clearFocusPoint() { submitProperty(boxPoint({-1, -1}).get(), kFocusPointKey); }
YGLMargins YGLScrollRenderTree::indicatorMargins() const
{
    return pending<YGLMarginValue>(kIndicatorMarginsKey, margins_);
}
void YGLScrollRenderTree::setIndicatorMargins(const YGLMargins& margins)
{
    submitProperty(YGLMarginValue::create(margins).get(), kIndicatorMarginsKey);
}
bool YGLScrollRenderTree::isTracking() const { return pendingFlag(kTrackingKey, tracking_); }
bool YGLScrollRenderTree::isZooming() const { return pendingFlag(kZoomingKey, zooming_); }
bool YGLScrollRenderTree::isElasticScrolling() const { return pendingFlag(kElasticScrollingKey, elasticScrolling_); }
void YGLScrollRenderTree::setElasticScrolling(bool on) { submitProperty(boxBool(on).get(), kElasticScrollingKey); }
bool YGLScrollRenderTree::isElasticZooming() const { return pendingFlag(kElasticZoomingKey, elasticZooming_); }
void YGLScrollRenderTree::setElasticZooming(bool on) { submitProperty(boxBool(on).get(), kElasticZoomingKey); }

// Starts from the pending offset, so an animation begun after a submitted change continues from
// there. With no manager the offset jumps to its target and the duration is ignored.
void YGLScrollRenderTree::animateContentOffset(YPoint offset, float duration, float delay)
{
    if (YGLRenderManager* manager = renderManager())
        manager->animateProperty(this, boxPoint(contentOffset()).get(), boxPoint(offset).get(), kContentOffsetKey, false,
                                 duration, delay, true);
    else applyContentOffset(offset);
}

void YGLScrollRenderTree::animateZoomScale(float zoom, float duration, float delay)
{
    // Only the target is clamped; the start may lie outside the limits, as after an elastic pinch.
    float target = float(YMath::clamp(zoom, minZoomScale(), maxZoomScale()));
    if (YGLRenderManager* manager = renderManager())
        manager->animateProperty(this, YNumber::numberWithFloat(zoomScale()).get(), YNumber::numberWithFloat(target).get(), kZoomScaleKey, false,
                                 duration, delay, true);
    else applyZoomScale(target);
}

void YGLScrollRenderTree::setFocusPoint(YPoint point)
{
    YRect frame = this->frame();
    float zoom = zoomScale();
    YPoint offset = contentOffset();
    // Written as a negated comparison so that NaN is caught along with zero and negative zooms;
    // dividing by any of them gives no usable point.
    if (!(zoom > 0) || !std::isfinite(zoom)) {
        clearFocusPoint();
        return;
    }
    // Turns a view point into a content point by measuring from the middle of the frame. With a
    // frame from 0 to 200, offset 50 and zoom 2, the point 140 lies 40 right of the middle and
    // gives 50 + 40 / 2 = 70.
    YPoint p{offset.x + (point.x - frame.x - frame.width / 2) / zoom,
             offset.y + (point.y - frame.y - frame.height / 2) / zoom};
    YRect r = contentRect();
    // The far edges do not belong to the content, so a point exactly on x + width clears the
    // focus.
    bool inside = p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    if (inside) submitProperty(boxPoint(p).get(), kFocusPointKey);
    else clearFocusPoint();
}

// --- One axis.

void YGLScrollRenderTree::elasticOffset(double& o, bool elastic, double c, double L, double V, double z)
{
    double target = c + L / 2;
    if (z * L > V) {
        double half = V / (2 * z);
        target = o;
        if (c > o - half) target = c + half;
        else if (o + half > c + L) target = c + L - half;
    }
    o = elastic ? (target + o) / 2 : target;
    double centre = c + L / 2;
    // Even an elastic pull ends here, at nine tenths of the content length to either side of its
    // middle.
    o = std::clamp(o, centre - 0.9 * L, centre + 0.9 * L);
}

// Moves one axis toward its resting range by at most dt * speed and tells whether it moved.
// Without animate it jumps there and returns false, so no further frame is asked for on its
// account.
bool YGLScrollRenderTree::settleAxis(double& o, double& v, bool animate, double c, double L, double V, double z,
                                     double dt) const
{
    double goal = o;
    // The hard limit serves only to measure the distance left, which sets the speed. For content
    // 1000 long and 30 to go, 30 * 6.666 is about 200 units a second and beats the floor of about
    // 13, which takes over near the goal so that the approach ends.
    elasticOffset(goal, false, c, L, V, z);
    double speed = std::max(std::max(contentRect_.width, contentRect_.height) * 0.0130208, std::fabs(goal - o) * 6.666);
    if (z * L > V) {
        double half = V / (2 * z);
        double start = c + half;
        double end = c + L - half;
        if (!animate) {
            o = std::clamp(o, start, end);
            return false;
        }
        // min and max stop the step exactly on the limit, so a long frame time cannot carry the
        // offset past it. Once there, the next call finds nothing to do.
        if (o < start) o = std::min(o + dt * speed, start);
        else if (o > end) o = std::max(o - dt * speed, end);
        else return false;
        v = 0;
        return true;
    }
    double centre = c + L / 2;
    if (!animate) {
        o = centre;
        return false;
    }
    if (o == centre) return false;
    o = o < centre ? std::min(o + dt * speed, centre) : std::max(o - dt * speed, centre);
    v = 0;
    return true;
}

// Carries on the motion left by a pan. The velocity loses a tenth per call, whatever dt is, and is
// divided by the zoom to become content units: v 100 at zoom 2 and dt 0.1 drops to 90 and moves
// the offset by 4.5.
bool YGLScrollRenderTree::coastAxis(double& o, double& v, double z, double dt) const
{
    if (v == 0) return false;
    // No zoom to divide by: the motion has nowhere to go.
    if (!(z > 0)) {
        v = 0;
        return false;
    }
    v *= kDecay;
    double move = dt * v / z;
    o += move;
    // Aligned content stops once a single move is no longer than 1, other content once the
    // velocity is. A velocity of 45 with dt 0.016 at zoom 1 moves 0.72, so it ends the aligned
    // motion but not the other. The last move is kept either way.
    double measure = pixelAligned ? std::fabs(move) : std::fabs(v);
    if (measure <= kStopThreshold) {
        v = 0;
        return false;
    }
    return true;
}

// Past a limit only half of the excess counts, down to a third of the minimum and up to three
// times the maximum. With limits 1 and 4, a zoom of 0.2 becomes 0.6, and 30 becomes 17 and is then
// cut to 12.
float YGLScrollRenderTree::rubberBandZoom(float zoom) const
{
    float minimum = minZoomScale();
    float maximum = maxZoomScale();
    if (!isElasticZooming()) return float(YMath::clamp(zoom, minimum, maximum));
    if (zoom < minimum) zoom = (zoom + minimum) / 2;
    else if (zoom > maximum) zoom = (zoom + maximum) / 2;
    return float(YMath::clamp(zoom, minimum / 3, maximum * 3));
}

// Keeps the focus at the same place on screen while the zoom changes. With focus 20, offset 10 and
// zoom 1 to 2, k is 0.5 and the offset becomes 15: the focus was 10 * 1 from the middle and is now
// 5 * 2. The second point is scaled likewise, whereas the third is shifted by the distance the
// first one moved, which is why the old value is kept in before.
void YGLScrollRenderTree::scalePointsAboutFocus(YPoint& point, YPoint* second, YPoint* third, YPoint focus,
                                                double oldZoom, double newZoom)
{
    if (!(newZoom > 0)) return;
    double k = oldZoom / newZoom;
    YPoint before = point;
    point = {(point.x - focus.x) * k + focus.x, (point.y - focus.y) * k + focus.y};
    if (second) *second = {(second->x - focus.x) * k + focus.x, (second->y - focus.y) * k + focus.y};
    if (third) *third = {third->x + point.x - before.x, third->y + point.y - before.y};
}

// --- The step.

bool YGLScrollRenderTree::step(YSize viewSize, float dt)
{
    // While a gesture holds the content, its own submitted values decide the position; returning
    // true keeps frames coming.
    if (tracking_) return true;
    YPoint o = offset_;
    YPoint v = velocity_;
    double z = zoom_;
    bool focused = focus_.x >= 0;
    bool coastX = false, coastY = false, settleX = false, settleY = false, spring = false;
    // While the zoom springs back up to the minimum about a focus point, coasting and settling
    // wait, as they would work against the shift that applyZoomScale gives the offset.
    if (!(focused && z < minZoom_)) {
        coastX = coastAxis(o.x, v.x, z, dt);
        coastY = coastAxis(o.y, v.y, z, dt);
        settleX = settleAxis(o.x, v.x, elasticScrolling_, contentRect_.x, contentRect_.width, viewSize.width, z, dt);
        settleY = settleAxis(o.y, v.y, elasticScrolling_, contentRect_.y, contentRect_.height, viewSize.height, z, dt);
    }
    if (elasticZooming_) {
        if (z < minZoom_) {
            // The spring's speed grows with the zoom, and min keeps it from overshooting: 0.5 with
            // dt 0.016 becomes 0.58 on the way to a minimum of 1.
            z = std::min(z + dt * kZoomSpring * z, double(minZoom_));
            spring = true;
        } else if (z > maxZoom_) {
            z = std::max(z - dt * kZoomSpring * z, double(maxZoom_));
            spring = true;
            if (!focused) {
                elasticOffset(o.x, false, contentRect_.x, contentRect_.width, viewSize.width, z);
                elasticOffset(o.y, false, contentRect_.y, contentRect_.height, viewSize.height, z);
            }
        }
    } else {
        z = YMath::clamp(z, minZoom_, maxZoom_);
    }
    focusZoomAllowed_ = true;
    if (v.x != velocity_.x || v.y != velocity_.y) applyNow(boxPoint(v).get(), kVelocityKey);
    // The offset goes in before the zoom: applying the zoom may shift offset_ about the focus, and
    // an offset written afterwards would undo that shift.
    applyNow(boxPoint(o).get(), kContentOffsetKey);
    applyNow(YNumber::numberWithFloat(float(z)).get(), kZoomScaleKey);
    // prepare rounds to whole pixels when this is set; coasting clears it so that slow motion does
    // not advance in jumps.
    settled_ = !(coastX || coastY);
    return settleX || settleY || spring || coastX || coastY;
}

void YGLScrollRenderTree::applyZoomScale(float zoom)
{
    // The shift needs the old zoom_, so it comes before the new value is stored.
    if (focus_.x >= 0 && focusZoomAllowed_ && zoom > 0)
        scalePointsAboutFocus(offset_, nullptr, nullptr, focus_, zoom_, zoom);
    zoom_ = zoom;
}

void YGLScrollRenderTree::clampHard(YPoint& offset, double zoom, YRect frame) const
{
    YRect r = contentRect();
    elasticOffset(offset.x, false, r.x, r.width, frame.width, zoom);
    elasticOffset(offset.y, false, r.y, r.height, frame.height, zoom);
}

void YGLScrollRenderTree::setZoomScale(float zoom)
{
    YPoint offset = contentOffset();
    clampHard(offset, zoom, frame());
    setContentOffset(offset);
    submitProperty(YNumber::numberWithFloat(float(YMath::clamp(zoom, minZoomScale(), maxZoomScale()))).get(), kZoomScaleKey);
}

// --- Gestures.

void YGLScrollRenderTree::handleEvent(YGLHiLevelEvent* event)
{
    // Pan and zoom events end here and are not handed to the base class, even with a state other
    // than 0, 1 or 2.
    if (YGLPanEvent* pan = YCastPtr<YGLPanEvent>(event)) {
        if (pan->state == 0) panBegan();
        else if (pan->state == 1) panChanged(pan->translation, pan->velocity);
        else if (pan->state == 2) panEnded();
        return;
    }
    if (YGLZoomEvent* zoom = YCastPtr<YGLZoomEvent>(event)) {
        if (zoom->state == 0) zoomBegan();
        else if (zoom->state == 1) zoomChanged(zoom->scale);
        else if (zoom->state == 2) zoomEnded();
        return;
    }
    YGLRenderTree::handleEvent(event);
}

// Translations are counted from the start of the pan, so the offset and content origin of that
// moment are kept and each change is worked out from them, not from the last one.
void YGLScrollRenderTree::panBegan()
{
    panStartOffset_ = contentOffset();
    panStartOrigin_ = contentRect().origin();
    submitProperty(boxBool(true).get(), kTrackingKey);
}

void YGLScrollRenderTree::panChanged(YPoint t, YPoint u)
{
    if (!isTracking()) return;
    YRect r = contentRect();
    YRect f = frame();
    double z = zoomScale();
    // The zoom is a divisor below, so a zero, negative or NaN value leaves the offset alone.
    if (!(z > 0)) return;
    bool movesX = alwaysScrollsHorizontally || r.width > f.width;
    bool movesY = alwaysScrollsVertically || r.height > f.height;
    YPoint o = panStartOffset_;
    // Dragging right brings content from the left into view, so x is subtracted; y has the
    // opposite sign. A translation of 10 at zoom 2 changes the offset by 5.
    if (movesX) o.x -= t.x / z;
    if (movesY) o.y += t.y / z;
    bool elastic = isElasticScrolling();
    elasticOffset(o.x, elastic, panStartOrigin_.x, r.width, f.width, z);
    elasticOffset(o.y, elastic, panStartOrigin_.y, r.height, f.height, z);
    setContentOffset(o);
    // An axis that does not move gets velocity 0, so step has nothing to coast along it.
    YPoint v{movesX ? -(z * u.x) : 0.0, movesY ? z * u.y : 0.0};
    submitProperty(boxPoint(v).get(), kVelocityKey);
}

// Switching tracking off hands the content over to step, which starts from the last submitted
// velocity.
void YGLScrollRenderTree::panEnded() { submitProperty(boxBool(false).get(), kTrackingKey); }

// The event's scale is relative to the start of the gesture, so the zoom of this moment is kept: a
// scale of 1.5 on a start of 2 asks for 3.
void YGLScrollRenderTree::zoomBegan()
{
    zoomAtStart_ = zoomScale();
    submitProperty(boxBool(true).get(), kTrackingKey);
    submitProperty(boxBool(true).get(), kZoomingKey);
}

void YGLScrollRenderTree::zoomChanged(float scale)
{
    if (!isTracking()) return;
    float n = rubberBandZoom(scale * zoomAtStart_);
    YPoint offset = contentOffset();
    if (hasFocusPoint()) {
        // The start points of a pan are moved along with the offset, so a pan running at the same
        // time goes on from values that fit the new zoom.
        scalePointsAboutFocus(offset, &panStartOffset_, &panStartOrigin_, focusPoint(), zoomScale(), n);
        setContentOffset(offset);
    } else if (!isElasticZooming()) {
        YRect r = contentRect();
        YRect f = frame();
        bool elastic = isElasticScrolling();
        double unused = 0;
        // With a dt of 0 an elastic axis stays where it is, and a non-elastic one jumps into its
        // range for the new zoom. The velocity result is not used.
        settleAxis(offset.x, unused, elastic, r.x, r.width, f.width, n, 0);
        settleAxis(offset.y, unused, elastic, r.y, r.height, f.height, n, 0);
        setContentOffset(offset);
    }
    submitProperty(YNumber::numberWithFloat(n).get(), kZoomScaleKey);
}

void YGLScrollRenderTree::zoomEnded()
{
    submitProperty(boxBool(false).get(), kTrackingKey);
    submitProperty(boxBool(false).get(), kZoomingKey);
}

// --- Frame.

void YGLScrollRenderTree::applyFrame(YRect rect)
{
    YGLRenderTree::applyFrame(rect);
    // The bars lie in the tree's own space, so their frame starts at the margins and not at rect.x
    // and rect.y. A width of 320 with margins of 5 on both sides leaves 310.
    YRect inside{margins_.left, margins_.bottom, rect.width - margins_.left - margins_.right,
                 rect.height - margins_.bottom - margins_.top};
    if (horizontal_) horizontal_->applyFrame(inside);
    if (vertical_) vertical_->applyFrame(inside);
    // Until a content rectangle is given, the content takes the size of the frame, and the offset
    // is set to its middle so that it appears unscrolled.
    if (contentRect_.width == 0 && contentRect_.height == 0) {
        applyContentRect(rect);
        applyContentOffset({rect.x + rect.width / 2, rect.y + rect.height / 2});
    }
}

void YGLScrollRenderTree::animateFrameKeepingContent(YRect q, bool keepFilled, float duration, float delay)
{
    double z = zoomScale();
    YPoint o = contentOffset();
    YRect f = frame();
    YRect r = contentRect();
    YPoint moved = o;
    // The zoom divides below; anything not above 0 counts as 1.
    if (!(z > 0)) z = 1;
    bool covers = z * r.width >= f.width && z * r.height >= f.height;
    if (keepFilled && covers) {
        // With the content covering the frame, the offset moves by half the change of the origin
        // divided by the zoom: from x 0 to 100 at zoom 1 it grows by 50. The branch below moves it
        // the other way and then limits it to the new frame.
        moved = {o.x - (f.x - q.x) / (2 * z), o.y - (f.y - q.y) / (2 * z)};
        duration = 0;
        delay = 0;
    } else {
        moved = {o.x + (f.x - q.x) / (2 * z), o.y + (f.y - q.y) / (2 * z)};
        elasticOffset(moved.x, false, r.x, r.width, q.width, z);
        elasticOffset(moved.y, false, r.y, r.height, q.height, z);
    }
    YGLRenderManager* manager = renderManager();
    if (!manager) {
        applyContentOffset(moved);
        applyFrame(q);
        return;
    }
    // Offset and frame get the same duration and delay, so that they change together.
    manager->animateProperty(this, boxPoint(o).get(), boxPoint(moved).get(), kContentOffsetKey, false, duration, delay,
                             true);
    manager->animateProperty(this, YGLRectValue::create(f).get(), YGLRectValue::create(q).get(), kFrameKey, false,
                             duration, delay, true);
}

// --- Scales.

void YGLScrollRenderTree::applyContentsScale(float scale)
{
    YGLRenderTree::applyContentsScale(scale);
    // The bars are held in fields of their own and not added as children here, so scale changes
    // are handed to them explicitly.
    if (horizontal_) horizontal_->applyContentsScale(scale);
    if (vertical_) vertical_->applyContentsScale(scale);
}

void YGLScrollRenderTree::applyBitmapScale(float scale)
{
    YGLRenderTree::applyBitmapScale(scale);
    if (horizontal_) horizontal_->applyBitmapScale(scale);
    if (vertical_) vertical_->applyBitmapScale(scale);
}

// --- Passes.

YRect YGLScrollRenderTree::viewRect(const YGLPrepareInfo* info) const
{
    // A tree drawn into its own texture sees only its frame, with the origin at 0; otherwise the
    // pass's viewport is the view.
    if (rendersToTexture(info->picking)) return {0, 0, appliedFrame().width, appliedFrame().height};
    return info->viewport;
}

YGLMatrix4 YGLScrollRenderTree::prepare(YGLPrepareInfo* info)
{
    YRect view = viewRect(info);
    bool moving = false;
    // A picking pass draws the same picture again; it must not advance the motion.
    bool skip = info->picking;
    // A running animation of the frame or the offset owns those values; stepping as well would
    // overwrite them from a second side.
    if (!skip && !hasActiveTransactionForKey(kFrameKey) && !hasActiveTransactionForKey(kContentOffsetKey)) {
        moving = step(view.size(), info->elapsedTime);
        if (moving) info->needsAnotherFrame = true;
    }
    lastMoving_ = moving;

    YRect frame = appliedFrame();
    double z = zoom_;
    bool round = settled_ || pixelAligned;
    auto amount = [round](double value) { return round ? roundAway(value) : float(value); };
    YGLMatrix4 m = YGLMatrix4::makeTranslation(amount(frame.x), amount(frame.y), 0);
    // Read from the last call up, this moves the offset to the origin, scales there, moves it back
    // and then brings it to the middle of the frame. The content point offset_ therefore lands at
    // the middle whatever the zoom. Each translation is rounded on its own once the motion has
    // settled.
    m.translate(amount(frame.width / 2 - offset_.x - view.x), amount(frame.height / 2 - offset_.y - view.y), 0);
    m.translate(amount(offset_.x), amount(offset_.y), 0);
    m.scale(float(z), float(z), float(z));
    m.translate(amount(-offset_.x), amount(-offset_.y), 0);
    // prepareSubtree reads this matrix, so it is stored before the base class runs.
    contentMatrix_ = m;
    return YGLRenderTree::prepare(info);
}

void YGLScrollRenderTree::prepareSubtree(YGLPrepareInfo* info)
{
    YGLMatrix4 pass = info->parentWorldMatrix;
    info->parentWorldMatrix = YGLMatrix4::product(pass, contentMatrix_);
    YGLRenderTree::prepareSubtree(info);
    // Put back before the bars are prepared, so that they neither scroll nor zoom with the
    // content, and the caller finds its info unchanged.
    info->parentWorldMatrix = pass;
    if (!info->picking) prepareIndicators(info, lastMoving_);
}

void YGLScrollRenderTree::prepareIndicators(YGLPrepareInfo* info, bool moving)
{
    // A bar without a bitmap counts as absent: it is not prepared and takes no room from the other
    // bar's track.
    YGLScrollBar* h = horizontal_ && horizontal_->appliedBitmap() ? horizontal_.get() : nullptr;
    YGLScrollBar* v = vertical_ && vertical_->appliedBitmap() ? vertical_.get() : nullptr;
    if (v) {
        updateIndicator(v, moving, h ? h->appliedBitmap()->size().width : 0);
        v->prepare(info);
    }
    if (h) {
        updateIndicator(h, moving, v ? v->appliedBitmap()->size().height : 0);
        h->prepare(info);
    }
    // A fade still running on a bar needs further frames even when the content itself is at rest.
    if ((h && h->hasActiveTransactions()) || (v && v->hasActiveTransactions())) info->needsAnotherFrame = true;
}

void YGLScrollRenderTree::renderChildren(YGLRenderInfo* info)
{
    // Content first, so that the bars are drawn on top of it.
    YGLRenderTree::renderChildren(info);
    if (info->picking) return;
    if (vertical_ && vertical_->appliedBitmap()) vertical_->render(info);
    if (horizontal_ && horizontal_->appliedBitmap()) horizontal_->render(info);
}

// --- Indicators.

YGLScrollBar* YGLScrollRenderTree::indicator(bool vertical, bool create)
{
    // Creates the bar on first need, with the present frame and margins, as applyFrame reaches
    // only bars that exist by then. Without create the result may be null.
    YSmartPtr<YGLScrollBar>& bar = vertical ? vertical_ : horizontal_;
    if (!bar && create) {
        bar = YGLScrollBar::create(renderManager(), vertical);
        YRect f = appliedFrame();
        bar->applyFrame({margins_.left, margins_.bottom, f.width - margins_.left - margins_.right,
                         f.height - margins_.bottom - margins_.top});
    }
    return bar.get();
}

void YGLScrollRenderTree::setHorizontalIndicatorBitmap(YBitmap* bitmap)
{
    YGLScrollBar* bar = indicator(false, true);
    // A new bar starts transparent; updateIndicator fades it in when a pan begins.
    bar->setAlpha(0);
    bar->setBitmap(bitmap);
}

void YGLScrollRenderTree::setVerticalIndicatorBitmap(YBitmap* bitmap)
{
    YGLScrollBar* bar = indicator(true, true);
    bar->setAlpha(0);
    bar->setBitmap(bitmap);
}

// Works out knob length k and position s in points on a track of length A. With A 100, t 0, a view
// of 100 and content from 0 to 400 at zoom 1, k is 25; offset 50 gives r 0 and s 0, and offset 350
// gives r 1 and s 75.
void YGLScrollRenderTree::updateIndicator(YGLScrollBar* bar, bool moving, double t)
{
    bool vertical = bar->isVertical();
    YRect barFrame = bar->appliedFrame();
    YBitmap* bitmap = bar->appliedBitmap();
    float scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1.0f;
    double A = (vertical ? barFrame.height : barFrame.width) - t;
    double m = double(vertical ? bitmap->size().height : bitmap->size().width) / scale;
    double Lz = (vertical ? contentRect_.height : contentRect_.width) * zoom_;
    double V = vertical ? appliedFrame().height : appliedFrame().width;
    double offset = vertical ? offset_.y : offset_.x;
    // Whole points are compared, so content of 320.4 in a view of 320 does not count as
    // scrollable.
    bool scrollable = std::floor(Lz) > std::floor(V);
    // Content no longer than the view has nothing to scroll: the knob fills the track.
    double k = Lz > 0 ? A * V / Lz : A;
    double r = Lz - V != 0 ? (zoom_ * offset - V / 2) / (Lz - V) : 0;
    double s = 0;
    if (vertical) {
        s = (A - k) * r + t;
        // Scrolled past an end, the knob shrinks by twice the overshoot and stays against that
        // end. In the example above, offset 20 gives s -7.5, so k falls to 10 and s returns to t.
        if (s < t) {
            k -= 2 * (t - s);
            s = t;
        }
        if (s + k - t > A) {
            k -= 2 * (s + k - t - A);
            s = t + A - k;
        }
    } else {
        s = (A - k) * r;
        if (s < 0) {
            k += 2 * s;
            s = 0;
        }
        if (s + k > A) {
            k -= 2 * (s + k - A);
            s = A - k;
        }
    }
    // The knob gets no shorter than its bitmap. For a bitmap of 20 points, a knob of 10 at
    // position 90 becomes 20 long and moves back to 80, so that it still ends with the track.
    if (k < m) {
        k = m;
        s = std::min(s, A - m + t);
    }

    bool& shown = shown_[vertical ? 1 : 0];
    // A pan fades the bar in, a pinch does not. It fades out again only after both the gesture and
    // the motion that follows have ended, and shown keeps either fade from being started anew each
    // frame.
    if (zoom_ > minZoom_ && scrollable && tracking_ && !zooming_ && !shown) {
        bar->stopAnimations(kAlphaKey, 3);
        bar->animateAlpha(1.0f, 0.1f, 0);
        shown = true;
    } else if (!moving && !(tracking_ || zooming_) && shown) {
        bar->animateAlpha(0.0f, 0.5f, 0);
        shown = false;
    }
    // Written to the applied side directly, because the bar is prepared right after this call and
    // builds its vertices from these values. The offset stays in points, while the length is
    // turned into texture pixels.
    bar->setValueForProperty(YNumber::numberWithFloat(float(s)).get(), YGLScrollBar::kKnobOffsetKey);
    bar->setValueForProperty(YNumber::numberWithFloat(float(k * scale)).get(), YGLScrollBar::kKnobLengthKey);
}
