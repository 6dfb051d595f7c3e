/*
 * Turns pointer positions into a fraction from 0 to 1 and draws a track split at that fraction,
 * with a child button as the thumb. Input handlers go through fractionAt to setValueChanging
 * during a drag and setValueCommitted at its end; both submit the value, which setValueDirect
 * later stores. Before drawing, prepare rebuilds a horizontal track's vertices and moves the
 * thumb, and the handlers test hits against that thumb frame. thumbOffset, thumbInset and
 * fractionAt share one geometry, in which the thumb's centre travels the frame's width less one
 * thumb width, so they must change together.
 */
#include "ZoduDideruz/GLToolkit/YGLSlider.h"

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLSlider::kClassName = "YGLSlider";

namespace {

// Lower row vertices 0 to 7, upper row 8 to 15; each quad joins two neighbouring columns.
const uint32_t kTrackIndices[24] = {0, 1, 9, 9, 8, 0, 2, 3, 11, 11, 10, 2, 4, 5, 13, 13, 12, 4, 6, 7, 15, 15, 14, 6};

} // namespace

YSmartPtr<YGLSlider> YGLSlider::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLSlider> slider = YMake<YGLSlider>();
    slider->setDefaultsFromRenderManager(manager);
    return slider;
}

YGLSlider::~YGLSlider() { thumb_ = nullptr; }

void* YGLSlider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLBar::cast(name);
}

bool YGLSlider::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    if (key == kValueKey) {
        // A value that is not a number counts as 0, and for the inverted key as false.
        setValueDirect(number ? number->floatValue() : 0.0f);
        return true;
    }
    if (key == kInvertedKey) {
        inverted_ = number && number->boolValue();
        return true;
    }
    return YGLBar::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLSlider::valueForProperty(int32_t key) const
{
    if (key == kValueKey) return YNumber::numberWithFloat(value_);
    if (key == kInvertedKey) return YNumber::numberWithBool(inverted_);
    return YGLControl::valueForProperty(key);
}

void YGLSlider::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    // The manager comes first, because the effect is looked up in its repository.
    setRenderManager(manager);
    setEffectByKey(YGLShaderRepo::kTextureEffect);
    makeThumbAndTrack(manager);
}

void YGLSlider::makeThumbAndTrack(YGLRenderManager* manager)
{
    // Lets the method run again without leaving the earlier thumb among the children.
    if (thumb_) applyRemoveChild(thumb_.get());
    thumb_ = YGLButton::create(manager);
    // The slider handles presses on the thumb itself.
    thumb_->setAcceptsEvents(false);
    applyAddChild(thumb_.get());
    // Sixteen vertices are eight columns in two rows; 24 indices are four quads of two triangles.
    // The vertices are filled in by prepare.
    makeOwnModel(16, kTrackIndices, 24);
    const float slices[4] = {0.42f, 0.42f, 0.58f, 0.58f};
    applySlices(slices);
}

YGLLayoutBox YGLSlider::computeLayoutBox()
{
    YGLLayoutBox box = YGLBar::computeLayoutBox();
    YIntSize thumb = thumbSize();
    box.width = std::max(box.width, double(thumb.width));
    box.height = std::max(box.height, double(thumb.height));
    return box;
}

// Goes straight to YGLControl, past YGLBar; a horizontal track takes its geometry from the applied
// frame in prepare.
void YGLSlider::applyFrame(YRect frame) { YGLControl::applyFrame(frame); }

void YGLSlider::applyBitmap(YBitmap* bitmap) { YGLControl::applyBitmap(bitmap); }

void YGLSlider::applyAlpha(float alpha)
{
    YGLBar::applyAlpha(alpha);
    if (thumb_) thumb_->applyAlpha(alpha);
}

void YGLSlider::setEnabledDirect(bool enabled)
{
    YGLBar::setEnabledDirect(enabled);
    if (thumb_) thumb_->setEnabledDirect(enabled);
}

// --- Values.

void YGLSlider::setValueChanging(float fraction)
{
    // Submitted before the callbacks run, so a listener that asks value() gets the new, clamped
    // number.
    submitValue(fraction);
    fireSlider(valueChangingCallbacks);
}

void YGLSlider::setValueCommitted(float fraction)
{
    submitValue(fraction);
    fireSlider(valueChangedCallbacks);
}

YPoint YGLSlider::thumbOffset(YIntSize thumb, float fraction)
{
    YRect f = appliedFrame();
    // Vertically the thumb is centred on the fraction and may overhang the ends; horizontally it
    // stays inside the frame. A 40 wide thumb in a 240 wide frame at 0.5 starts at 100.
    if (isVertical()) return {0, fraction * f.height - double(thumb.height) / 2};
    return {fraction * (f.width - double(thumb.width)), 0};
}

void YGLSlider::setValueDirect(float value)
{
    value_ = value;
    fireSlider(valueAppliedCallbacks);
}

void YGLSlider::fireSlider(YCallback<YGLSlider*>& callbacks)
{
    // Keeps the slider alive if a listener drops the last other reference to it.
    YSmartPtr<YGLSlider> hold(this);
    callbacks.call(this);
}

float YGLSlider::value() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kValueKey).get());
    return number ? number->floatValue() : 0.0f;
}

void YGLSlider::submitValue(float fraction)
{
    // Pointer positions beyond the track give fractions outside the range, such as -0.1 or 1.3,
    // which become 0 and 1 here.
    submitProperty(YNumber::numberWithDouble(std::clamp(double(fraction), 0.0, 1.0)).get(), kValueKey);
}

void YGLSlider::animateValue(float fraction, float duration, float delay)
{
    submitAnimation(YNumber::numberWithFloat(value()).get(), YNumber::numberWithFloat(fraction).get(), kValueKey,
                    duration, delay);
}

bool YGLSlider::isInverted() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kInvertedKey).get());
    return number ? number->boolValue() : inverted_;
}

void YGLSlider::setInverted(bool inverted) { submitProperty(YNumber::numberWithBool(inverted).get(), kInvertedKey); }

// --- Track.

YIntSize YGLSlider::thumbSize() const { return thumb_ ? thumb_->scaledBitmapSize() : YIntSize{0, 0}; }

YPoint YGLSlider::thumbInset() const
{
    if (isVertical() || !thumb_ || !thumb_->appliedBitmap()) return {0, 0};
    YIntSize thumb = thumbSize();
    // Half a thumb on the left lets the thumb's centre reach the track's ends. Vertically the
    // track is centred on the thumb: heights of 30 and 10 give an inset of 10.
    return {double(thumb.width) / 2, (double(thumb.height) - double(scaledBitmapSize().height)) / 2};
}

// Writes five floats per vertex: x, y, z, u, v. Columns share an x in pairs, so each quad can have
// its own texture range. With length L 200, fraction 0.5, a 60 wide bitmap and slices 0.42, 0.42,
// 0.58, 0.58, the columns lie at 0, 25, 25, 100, 100, 175, 175, 200.
void YGLSlider::trackVertices(float out[80]) const
{
    const float* s = appliedTextureCoordinates();
    const double f = displayedFraction();
    YIntSize bitmap = scaledBitmapSize();
    const double bw = double(bitmap.width), bh = double(bitmap.height);
    const double dx = thumbInset().x;
    const double L = std::trunc(appliedFrame().width - 2 * dx);
    const double capLeft = std::trunc(s[0] * bw), capRight = std::trunc((1 - s[3]) * bw);
    const double p = std::trunc(f * L);
    // When the split falls inside an end cap, that cap takes the opposite end of the texture,
    // mirrored. With caps of 25 and L 200, p = 10 draws the left cap with u from 1 down to 0.58,
    // and p = 190 the right one from 0.42 down to 0.
    const bool inFirstCap = p < capRight, inLastCap = L - capRight < p;
    const double middle = (s[1] + s[2]) / 2;
    const double xs[8] = {0, capLeft, capLeft, p, p, L - capRight, L - capRight, L};
    // Left of the split u stops 1/bw before the middle, and right of it starts 1/bw after, so
    // sampling at the split does not mix the two halves.
    const double us[8] = {inFirstCap ? 1.0 : 0.0, inFirstCap ? s[3] : s[0], s[1], middle - 1 / bw,
                          middle + 1 / bw,         s[2],                        inLastCap ? s[0] : s[3],
                          inLastCap ? 0.0 : 1.0};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column) {
            float* v = out + (row * 8 + column) * 5;
            v[0] = float(xs[column]);
            v[1] = row ? float(bh) : 0.0f;
            v[2] = 0;
            v[3] = float(us[column]);
            v[4] = float(row);
        }
}

YGLMatrix4 YGLSlider::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLBar::prepare(info);
    if (!isVisibleApplied() || !canDraw()) return world;
    if (!isVertical()) {
        float floats[80];
        trackVertices(floats);
        updateOwnModel(floats, 80);
    }
    if (thumb_ && thumb_->appliedBitmap() && info && !info->picking) {
        YIntSize thumb = thumbSize();
        YPoint offset = thumbOffset(thumb, displayedFraction());
        // Applied directly, so the input handlers see the thumb where this pass puts it.
        thumb_->applyFrame({offset.x, offset.y, double(thumb.width), double(thumb.height)});
    }
    return world;
}

void YGLSlider::render(YGLRenderInfo* info)
{
    if (!info || info->picking || !isVisibleApplied() || !canDraw()) return;
    YRect f = appliedFrame();
    YPoint inset = thumbInset();
    // Uses the same inset that shortened the track in trackVertices, which puts the split under
    // the thumb's centre.
    drawOwnModel(info, f.x + inset.x, f.y + inset.y, 1);
}

// --- Input.

float YGLSlider::fractionAt(YPoint point) const
{
    YRect f = appliedFrame();
    const double thumbWidth = double(thumbSize().width);
    // Inverse of the thumb placement, with the pointer taken as the thumb's centre: in a 240 wide
    // frame at 0 with a 40 wide thumb, x = 120 gives (120 - 20) / 200 = 0.5. The result is not
    // clamped here.
    const double fraction = (point.x - f.x - frameOffset().x - thumbWidth / 2) / (f.width - thumbWidth);
    return float(inverted_ ? 1 - fraction : fraction);
}

void YGLSlider::startDrag(bool mouse)
{
    dragging_ = true;
    if (mouse)
        if (YGLRenderManager* manager = renderManager()) manager->setPointerCapture(this);
    thumb_->setHighlighted(true);
}

void YGLSlider::endDrag(float fraction)
{
    // Cleared before the commit, so listeners find the drag already over.
    dragging_ = false;
    thumb_->setHighlighted(false);
    setValueCommitted(fraction);
}

void YGLSlider::handleTouchEvent(YGLMultiTouchEvent* event)
{
    YGLBar::handleTouchEvent(event);
    if (!isEnabled() || !thumb_ || !event || !event->touches || event->touches->count() == 0) return;
    YGLTouch* touch = YCastPtr<YGLTouch>(event->touches->objectAtIndex(0));
    if (!touch) return;
    if (touch->phase == YGLTouch::kBegan && !dragging_) {
        const double left = frameOffset().x + appliedFrame().x + thumb_->appliedFrame().x;
        const double right = left + thumb_->appliedFrame().width;
        // Just x is compared, with the thumb widened by the slop on both sides. A touch that
        // begins elsewhere on the track starts no drag and leaves the value alone.
        dragging_ = touch->location.x >= left - kTouchSlop && touch->location.x <= right + kTouchSlop;
        thumb_->setHighlighted(dragging_);
    } else if (touch->phase == YGLTouch::kEnded) {
        if (dragging_) endDrag(fractionAt(touch->location));
    } else if (dragging_) {
        setValueChanging(fractionAt(touch->location));
    }
}

void YGLSlider::handleMouseEvent(YGLMouseEvent* event)
{
    YGLBar::handleMouseEvent(event);
    if (!isEnabled() || !thumb_ || !event) return;
    const YPoint at = event->location;
    YRect f = appliedFrame();
    const YPoint origin = frameOffset();
    if (event->kind == YGLMouseEvent::kLeftDown && !dragging_) {
        YRect t = thumb_->appliedFrame();
        YRect onThumb{origin.x + f.x + t.x, origin.y + f.y + t.y, t.width, t.height};
        // A press on the thumb starts the drag without changing the value.
        if (YPointInRect(at, onThumb)) {
            startDrag(true);
            return;
        }
        dragging_ = false;
        setValueCommitted(fractionAt(at));
        // Where the thumb is now drawn, for the value just committed.
        const float committed = value();
        const double shown = isInverted() ? 1 - committed : committed;
        YIntSize thumb = thumbSize();
        YRect moved{origin.x + f.x + shown * (f.width - double(thumb.width)), origin.y + f.y, double(thumb.width),
                    double(thumb.height)};
        if (YPointInRect(at, moved)) startDrag(true);
    } else if (event->kind == YGLMouseEvent::kMove && dragging_) {
        setValueChanging(fractionAt(at));
    } else if (event->kind == YGLMouseEvent::kLeftUp && dragging_) {
        // The drag ends when the capture does.
        if (YGLRenderManager* manager = renderManager()) manager->setPointerCapture(nullptr);
    }
}

void YGLSlider::pointerCaptureEnded(YGLSceneObject*)
{
    // Also called when no drag is running, and then there is nothing to commit.
    if (!dragging_) return;
    YGLRenderManager* manager = renderManager();
    YGLNotifierRenderer* root = manager ? YCastPtr<YGLNotifierRenderer>(manager->root()) : nullptr;
    // The callback brings no position, so the root's pointer location supplies the final value.
    endDrag(fractionAt(root ? root->pointerLocation() : YPoint{0, 0}));
}
