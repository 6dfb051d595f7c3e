/*
 * Turns one-finger pans into a tilt and a turn of the content plane, lets the angles coast
 * afterwards, and builds the perspective matrix for the children. Setters submit values by key,
 * setValueForProperty clamps or wraps them into the fields, and prepare reads those fields. Unless
 * it is a picking pass or an offset or zoom animation is running, prepare first calls step, which
 * moves the scroll state and then the angles. The tracking property links gestures to motion: it
 * is set while a rotation lasts, and step leaves the angles alone until it is cleared.
 */
#include "ZoduDideruz/GLToolkit/YGLRotateRenderTree.h"

#include "ZoduDideruz/GLToolkit/YGLBoolValue.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YMath.h"
#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLRotateRenderTree::kClassName = "YGLRotateRenderTree";

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// The camera's height above the content plane.
constexpr float kEyeHeight = 3.0f;
// Velocities are in hundredths of a radian per second.
constexpr double kAngleUnit = 0.01;
// This and the limit below are multiplied by the contents scale. At scale 1 the fastest turn, 500
// units or 5 radians per second, loses 600 units per second and stops after about 0.83 seconds.
constexpr double kDecelerationPerScale = 600;
constexpr double kVelocityLimitPerScale = 500;
// The share of the finger's velocity that is kept, both for rotation and for pans passed to the
// scroll tree.
constexpr double kVelocityFactor = 0.2;
constexpr int32_t kDepthClearBit = 2;

} // namespace

YSmartPtr<YGLRotateRenderTree> YGLRotateRenderTree::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLRotateRenderTree> tree = YMake<YGLRotateRenderTree>();
    tree->setDefaultsFromRenderManager(manager);
    return tree;
}

void* YGLRotateRenderTree::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLScrollRenderTree::cast(name);
}

void YGLRotateRenderTree::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    // The base goes first, because the lines below override its settings and add a bit to the
    // clear mask it leaves.
    YGLScrollRenderTree::setDefaultsFromRenderManager(manager);
    setValueForProperty(YColor::whiteColor().get(), kClearColorKey);
    setDepthTest(true);
    setValueForProperty(YNumber::numberWithInt(clearMask() | kDepthClearBit).get(), kClearMaskKey);
}

// --- Properties.

bool YGLRotateRenderTree::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kRotationEnabledKey: {
        const YGLBoolValue* flag = YCastPtr<YGLBoolValue>(value);
        // Takes either a bool value or a number; null or another class turns rotation off.
        applyRotationEnabled(flag ? flag->value() : (number && number->boolValue()));
        return true;
    }
    case kTiltAngleKey:
        applyTilt(number ? number->floatValue() : 0.0f);
        return true;
    case kTurnAngleKey:
        applyTurn(number ? number->floatValue() : 0.0f);
        return true;
    case kAngularVelocityKey: {
        const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
        // A missing or foreign value stops the coasting.
        angularVelocity_ = point ? point->value() : YPoint{};
        return true;
    }
    default:
        return YGLScrollRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLRotateRenderTree::valueForProperty(int32_t key) const
{
    switch (key) {
    case kRotationEnabledKey: return YGLBoolValue::create(rotationEnabled_);
    case kTiltAngleKey: return YNumber::numberWithFloat(tilt_);
    case kTurnAngleKey: return YNumber::numberWithFloat(turn_);
    case kAngularVelocityKey: return YGLYPointValue::create(angularVelocity_);
    default: return YGLScrollRenderTree::valueForProperty(key);
    }
}

void YGLRotateRenderTree::applyRotationEnabled(bool enabled) { rotationEnabled_ = enabled; }

void YGLRotateRenderTree::applyTilt(float angle)
{
    if (clampsMinimum && clampsMaximum) {
        // With the default limits, 1.5 becomes 0.959915 and -2 becomes -1.39624.
        if (angle >= maxTilt) angle = maxTilt;
        else if (angle <= minTilt) angle = minTilt;
    }
    tilt_ = angle;
}

void YGLRotateRenderTree::applyTurn(float angle)
{
    double b = angle;
    // floor rounds down for negative angles too, so one formula serves both sides: -1 becomes
    // about 5.283 and 7 becomes about 0.717. Exactly two pi is left as it is.
    if (b < 0 || b > kTwoPi) b -= kTwoPi * std::floor(b / kTwoPi);
    turn_ = float(b);
}

bool YGLRotateRenderTree::isRotationEnabled() const
{
    YGLRenderManager* manager = renderManager();
    // A value held by the manager for this key wins over the applied field. The three angle
    // getters below work the same way.
    YSmartPtr<YGLBoolValue> flag = manager ? manager->propertyValue<YGLBoolValue>(this, kRotationEnabledKey) : nullptr;
    return flag ? flag->value() : rotationEnabled_;
}

void YGLRotateRenderTree::setRotationEnabled(bool enabled)
{
    submitProperty(YGLBoolValue::create(enabled).get(), kRotationEnabledKey);
}

float YGLRotateRenderTree::tiltAngle() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kTiltAngleKey) : nullptr;
    return number ? number->floatValue() : tilt_;
}

float YGLRotateRenderTree::turnAngle() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kTurnAngleKey) : nullptr;
    return number ? number->floatValue() : turn_;
}

YPoint YGLRotateRenderTree::angularVelocity() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYPointValue> point =
        manager ? manager->propertyValue<YGLYPointValue>(this, kAngularVelocityKey) : nullptr;
    return point ? point->value() : angularVelocity_;
}

// Both setters submit the angle as given; the clamp or wrap comes when the value is applied.
void YGLRotateRenderTree::setTiltAngle(float angle) { submitProperty(YNumber::numberWithFloat(angle).get(), kTiltAngleKey); }
void YGLRotateRenderTree::setTurnAngle(float angle) { submitProperty(YNumber::numberWithFloat(angle).get(), kTurnAngleKey); }

void YGLRotateRenderTree::animateTiltAngle(float target, float duration, float delay, const YGLAnimationCurve& curve)
{
    animateAngle(kTiltAngleKey, tiltAngle(), target, duration, delay, curve);
}

void YGLRotateRenderTree::animateTurnAngle(float target, float duration, float delay, const YGLAnimationCurve& curve)
{
    // Start and target are passed on as they are, with no choice of the shorter way round: from 6
    // to 0.2 the value runs down, not up across two pi.
    animateAngle(kTurnAngleKey, turnAngle(), target, duration, delay, curve);
}

void YGLRotateRenderTree::animateAngle(int32_t key, float from, float target, float duration, float delay,
                                       const YGLAnimationCurve& curve)
{
    YGLRenderManager* manager = renderManager();
    // With no manager there is nothing to animate, so the target applies at once and the timing is
    // ignored.
    if (!manager) {
        setValueForProperty(YNumber::numberWithFloat(target).get(), key);
        return;
    }
    manager->animatePropertyWithCurve(this, YNumber::numberWithFloat(from).get(), YNumber::numberWithFloat(target).get(), key, false, duration, delay,
                                      true, curve);
}

void YGLRotateRenderTree::setZoomScale(float zoom)
{
    submitProperty(YNumber::numberWithFloat(float(YMath::clamp(zoom, minZoomScale(), maxZoomScale()))).get(), kZoomScaleKey);
}

void YGLRotateRenderTree::focusOnBox(const YGLBBox& box, float duration, float delay)
{
    YRect content = contentRect();
    // The box's height counts in both directions, as it can show along either axis when the view
    // turns. For content of 200 by 100 and a box 30 wide, 40 deep and 10 high, the ratios are
    // 200/40 = 5 and 100/50 = 2, so the zoom is 2 before clamping.
    double across = box.width + box.height;
    double deep = box.depth + box.height;
    // A flat, empty box has no size to fit: keep the zoom.
    double zoom = zoomScale();
    if (across > 0 && deep > 0) zoom = std::min(content.width / across, content.height / deep);
    zoom = YMath::clamp(zoom, minZoomScale(), maxZoomScale());
    // Moves the target to allow for the box's height under the tilt. At tilt 0.5 and height 10 the
    // lift is about 5.46; at turn 0 the sine is 0 and the cosine -1, so the target moves 5.46
    // towards smaller z. The y of the offset is the plane's z.
    double lift = std::tan(double(tiltAngle())) * box.height;
    double b = double(turnAngle()) - kPi;
    YPoint target{box.x + box.width / 2 + lift * std::sin(b), box.z + box.depth / 2 + lift * std::cos(b)};
    animateContentOffset(target, duration, delay);
    YGLRenderManager* manager = renderManager();
    if (manager)
        manager->animateProperty(this, YNumber::numberWithFloat(zoomScale()).get(), YNumber::numberWithFloat(float(zoom)).get(), kZoomScaleKey, false,
                                 duration, delay, true);
    else applyZoomScale(float(zoom));
}

// --- The step.

bool YGLRotateRenderTree::coastAngle(double& angle, double& v, double d, double dt)
{
    // The angle moves by the old velocity before that falls. With v 100, d 600 and dt 0.1 the
    // angle gains 0.1 radian and v drops to 40; the next step gains 0.04 and would reach -20, so v
    // becomes 0.
    if (v == 0) return false;
    angle += dt * v * kAngleUnit;
    double slowed = v > 0 ? v - dt * d : v + dt * d;
    // A change of sign means the motion ended within this step. Without the cut to 0 the angle
    // would swing back. The separate test for 0 is needed for negative v, where the sign
    // comparison alone would let 0 through.
    v = (slowed > 0) == (v > 0) && slowed != 0 ? slowed : 0;
    return true;
}

bool YGLRotateRenderTree::step(YSize viewSize, float dt)
{
    bool scrolling = YGLScrollRenderTree::step(viewSize, dt);
    // While the finger is down it sets the angles itself, and the velocity submitted with each
    // move must not add to them.
    if (isTrackingApplied()) return scrolling;
    double a = tilt_, b = turn_;
    YPoint v = angularVelocity_;
    double d = appliedContentsScale() * kDecelerationPerScale;
    bool moving = false;
    if (coastsTilt) moving |= coastAngle(a, v.x, d, dt);
    if (coastsTurn) moving |= coastAngle(b, v.y, d, dt);
    if (v.x != angularVelocity_.x || v.y != angularVelocity_.y)
        applyNow(YGLYPointValue::create(v).get(), kAngularVelocityKey);
    applyNow(YNumber::numberWithFloat(float(a)).get(), kTiltAngleKey);
    // The sum may pass two pi; applying it wraps it, so 6.25 plus 0.1 ends near 0.067.
    applyNow(YNumber::numberWithFloat(float(b)).get(), kTurnAngleKey);
    return scrolling || moving;
}

// --- Passes.

YGLMatrix4 YGLRotateRenderTree::prepare(YGLPrepareInfo* info)
{
    // A picking pass draws the same picture again; it must not advance the motion.
    if (!info->picking && !hasActiveTransactionForKey(kContentOffsetKey) &&
        !hasActiveTransactionForKey(kZoomScaleKey)) {
        // The angles coast inside the same step, so they pause too while an offset or zoom
        // transaction runs. The flag is only raised here, so a request made elsewhere in the pass
        // is kept.
        if (step({0, 0}, info->elapsedTime)) info->needsAnotherFrame = true;
    }
    YRect content = appliedContentRect();
    YRect frame = appliedFrame();
    YPoint o = appliedContentOffset();
    double v = std::max(info->viewport.width, info->viewport.height);
    // Keeps the divisions below defined for an empty viewport.
    if (!(v > 0)) v = 1;
    double shorter = std::min(content.width, content.height);
    // At zoom 1 the shorter side of the content spans 2 units: 400 by 200 gives a scale of 0.01.
    // Empty content gets scale 0 instead of a division by zero.
    float s = shorter > 0 ? float(appliedZoomScale() * 2 / shorter) : 0.0f;
    float ox = float(o.x), oz = float(o.y);
    YGLMatrix4 m;
    // The camera looks straight down the y axis, so y cannot serve as the up vector; z does.
    m.lookAt(ox, kEyeHeight, oz, ox, 0, oz, 0, 0, 1);
    // The calls act on a point from the last to the first: the content offset moves to the origin,
    // then come scale, turn and tilt, and this line moves the result back under the camera. That
    // order makes the plane rotate about the point in view.
    m.translate(float(o.x - frame.x / v), 0, float(frame.y / v + o.y));
    m.rotateX(tilt_);
    m.rotateY(turn_);
    m.scale(s, s, s);
    m.translate(-ox, 0, -oz);
    childrenMatrix_ = m;
    // Names YGLRenderTree directly, passing over the scroll tree, whose step has already been run
    // above.
    return YGLRenderTree::prepare(info);
}

void YGLRotateRenderTree::prepareSubtree(YGLPrepareInfo* info)
{
    // The children get the matrix stored by prepare, so prepare must run first. The old matrix is
    // put back for whatever the caller prepares next.
    YGLMatrix4 pass = info->parentWorldMatrix;
    info->parentWorldMatrix = childrenMatrix_;
    YGLRenderTree::prepareSubtree(info);
    info->parentWorldMatrix = pass;
}

// --- Gestures.

void YGLRotateRenderTree::handleScrollGesture(YGLHiLevelEvent* event) { YGLScrollRenderTree::handleEvent(event); }

int32_t YGLRotateRenderTree::rotationDirection(YPoint) { return -1; }

void YGLRotateRenderTree::handleEvent(YGLHiLevelEvent* event)
{
    YGLPanEvent* pan = YCastPtr<YGLPanEvent>(event);
    if (!pan) {
        handleScrollGesture(event);
        return;
    }
    // A gesture that began as a rotation stays one to its end, whatever its touch count becomes:
    // the scroll behaviour never saw its beginning.
    bool scrolls = !rotating_ && (passing_ || !isRotationEnabled() || pan->touchCount == 2);
    // A pan scrolls if it began as a scroll, if rotation is off, or if it has two touches.
    // passing_ keeps it a scroll when one finger lifts early.
    if (!scrolls) {
        handleRotation(pan);
        return;
    }
    if (pan->state == 0) passing_ = true;
    else if (pan->state == 2) passing_ = false;
    // The scroll tree gets a copy with y reversed and a fifth of the velocity: translation y 10
    // and velocity (100, 50) become -10 and (20, -10). The original event keeps its values.
    YSmartPtr<YGLPanEvent> turned =
        YGLPanEvent::create(pan->state, pan->touchCount, pan->location.x, pan->location.y, pan->translation.x,
                            -pan->translation.y, kVelocityFactor * pan->velocity.x, -kVelocityFactor * pan->velocity.y);
    handleScrollGesture(turned.get());
}

void YGLRotateRenderTree::handleRotation(YGLPanEvent* pan)
{
    // A rotation must begin with exactly one touch, but more fingers may join later.
    if (pan->touchCount != 1 && !rotating_) return;
    if (pan->state == 0) {
        // Moves add the whole translation to these starting angles, so rounding errors do not
        // build up from move to move.
        tiltAtStart_ = tiltAngle();
        turnAtStart_ = turnAngle();
        rotating_ = true;
        direction_ = 0;
        submitProperty(YNumber::numberWithBool(true).get(), kTrackingKey);
        return;
    }
    if (pan->state == 2) {
        // The velocity from the last move stays in place, and the turn coasts on with it once
        // tracking is off.
        rotating_ = false;
        submitProperty(YNumber::numberWithBool(false).get(), kTrackingKey);
        return;
    }
    if (pan->state != 1 || !rotating_) return;
    YRect f = frame();
    double shorter = std::min(f.width, f.height);
    if (!(shorter > 0)) return;
    // A drag as long as the frame's shorter side gives a quarter turn: in a frame of 300 by 200,
    // 200 units make pi/2.
    double k = kPi / (2 * shorter);
    YPoint t = pan->translation;
    // Asked once per gesture, at its first move, so the direction cannot flip midway. The start
    // point is worked back from the location; y is added because it runs opposite to the
    // translation's y.
    if (direction_ == 0) direction_ = rotationDirection({pan->location.x - t.x, pan->location.y + t.y});
    if (t.x != 0) setTurnAngle(float(turnAtStart_ + direction_ * t.x * k));
    if (t.y != 0) setTiltAngle(float(tiltAtStart_ + t.y * k));
    double limit = appliedContentsScale() * kVelocityLimitPerScale;
    auto clamp = [limit](double value) { return std::clamp(value, -limit, limit); };
    // The signs match the two angle changes above, so coasting continues the drag. At scale 1 with
    // direction -1, a horizontal velocity of 1000 gives -200, or 2 radians per second backwards;
    // 5000 would give 1000 and is cut to 500 first.
    YPoint v{-clamp(-kVelocityFactor * pan->velocity.y), direction_ * clamp(kVelocityFactor * pan->velocity.x)};
    submitProperty(YGLYPointValue::create(v).get(), kAngularVelocityKey);
}
