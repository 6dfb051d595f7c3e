/*
 * Shows the desktop as scrollable, zoomable content and turns mouse and gesture input into
 * panning, zooming or delegate calls. State travels as keyed properties: setters submit a value,
 * setValueForProperty stores it in a field, and the prepare pass reads the fields. Each drawing
 * prepare runs pending layout, edge scrolling, the elastic step and the docks, then builds the
 * desktop's matrix. Invalidation bits gather between frames and reach the delegate through
 * layoutOverlays. In virtual-cursor mode a pan moves the cursor, and the content offset is worked
 * out from it.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLFocusSettings.h"
#include "Engine/ViewerScene/Widgets/HVGLDock.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <algorithm>
#include <cmath>
#include <optional>

const YClassName HVGLScrollRenderer::kClassName = "HVGLScrollRenderer";

namespace {

const char kHVGLScrollRendererTag[] = "HVGLScrollRenderer";
// Zoom differences up to this size count as rounding, so setting nearly the same zoom again does
// not mark it as changed.
constexpr double kScrollRendererZoomEpsilon = 0.00001;

// A null value or one of another type reads as false here, and as 0 in scrollRendererInt, so a
// caller needs no check of its own.
bool scrollRendererFlag(const YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number && number->boolValue();
}

int32_t scrollRendererInt(const YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number ? number->intValue() : 0;
}

// The boxed point, or none; a copy, since the box may be a temporary.
std::optional<YPoint> scrollRendererPoint(const YObject* value)
{
    const YGLYPointValue* point = YCastPtr<YGLYPointValue>(value);
    if (!point) return std::nullopt;
    return point->value();
}

} // namespace

YSmartPtr<HVGLScrollRenderer> HVGLScrollRenderer::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLScrollRenderer> tree = YMake<HVGLScrollRenderer>();
    tree->setDefaultsFromRenderManager(manager);
    return tree;
}

HVGLScrollRenderer::HVGLScrollRenderer()
{
    // desktopTransform does its own rounding to whole pixels, and just while the view is at rest.
    pixelAligned = false;
}

HVGLScrollRenderer::~HVGLScrollRenderer()
{
    docks_.drop();
}

void* HVGLScrollRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLScrollRenderTree::cast(name);
}

void HVGLScrollRenderer::setRenderManager(YGLRenderManager* manager)
{
    YGLScrollRenderTree::setRenderManager(manager);
    // Docks are made once, with the first manager that arrives. A null manager or a later one
    // stops here, so the dock children are not added twice.
    if (!manager || docks_.made()) return;
    // The second argument is the visibility that setObserve would pass, so an observe state set
    // before the docks exist still takes effect.
    docks_.make(manager, !observe_);
    // Dock edges are numbered 1 to 4; 0 is the value that clearRevealedDockEdge submits.
    for (int32_t edge = 1; edge <= 4; ++edge) applyAddChild(docks_.dock(edge));
}

// --- Properties.

bool HVGLScrollRenderer::setValueForProperty(YObject* value, int32_t key)
{
    // The applying side of the properties: a stored key answers true, and a key not listed goes to
    // the base class. Some keys also raise invalidation bits, so that the next frame does the work
    // that follows from them.
    switch (key) {
    case kEdgeScrollEnabledKey: edgeScroll_.setEnabled(scrollRendererFlag(value)); return true;
    case kEdgeScrollAllowedKey: edgeScroll_.setAllowed(scrollRendererFlag(value)); return true;
    case kButtonPanModeKey: buttonPanMode_ = scrollRendererFlag(value); return true;
    case kDraggingKey: dragging_ = scrollRendererFlag(value); return true;
    case kExternalScrollKey: externalScroll_ = scrollRendererFlag(value); return true;
    case kPointerInsideKey: edgeScroll_.setPointerInside(scrollRendererFlag(value)); return true;
    case kEdgeScrollSuppressedKey: edgeScroll_.setSuppressed(scrollRendererFlag(value)); return true;
    case kEdgeScrollHoldKey: edgeScroll_.setHold(scrollRendererFlag(value)); return true;
    case kPointerLocationKey:
        // A value that is not a point leaves the last location in place, unlike the virtual cursor
        // and focus origin below, which fall back to 0, 0.
        if (std::optional<YPoint> point = scrollRendererPoint(value)) edgeScroll_.setPointerLocation(*point);
        return true;
    case kMaximumFromViewKey: zoomLimits_.setMaximumFromView(scrollRendererFlag(value)); return true;
    case kZoomChangedKey: zoomChanged_ = scrollRendererFlag(value); return true;
    case kZoomModeKey: zoomMode_ = scrollRendererInt(value); return true;
    case kFocusSettingsKey: {
        const HVGLFocusSettings* settings = YCastPtr<HVGLFocusSettings>(value);
        // A value that is not a settings object turns the notice off and sets the duration to 0,
        // so the next focus jumps without animation.
        virtual_.setFocusSettings(settings && settings->notify, settings ? settings->duration : 0);
        invalidationMask_ |= kFocusCursorFlag;
        return true;
    }
    case kVirtualCursorKey: {
        virtual_.setPoint(scrollRendererPoint(value).value_or(YPoint{0, 0}));
        return true;
    }
    case kFocusOriginKey: {
        virtual_.setFocusOrigin(scrollRendererPoint(value).value_or(YPoint{0, 0}));
        return true;
    }
    case kVirtualCursorModeKey: virtual_.setMode(scrollRendererFlag(value)); return true;
    case kFocusOriginFlagKey: virtual_.setFocusOriginFlag(scrollRendererFlag(value)); return true;
    // Combined with the bits already waiting, so several requests made before one frame all reach
    // the layout.
    case kInvalidateKey: invalidationMask_ |= uint32_t(scrollRendererInt(value)); return true;
    case kLayoutNowKey:
        // Used as a command: prepare applies this key with a null value to run the layout. The
        // mask is passed on as it stands and is reset by prepare afterwards, not here.
        if (delegate_) delegate_->layoutOverlays(appliedFrame(), invalidationMask_);
        return true;
    case kReportZoomKey: reportZoom_ = scrollRendererFlag(value); return true;
    case kRevealedDockEdgeKey: docks_.reveal(scrollRendererInt(value)); return true;
    case kFitLockedKey:
        zoomLimits_.setFitLocked(scrollRendererFlag(value));
        // Locking or unlocking changes how the fit is worked out, so a new fit is requested along
        // with it.
        invalidationMask_ |= kFitFlag;
        return true;
    case kCapMinimumZoomKey: zoomLimits_.setCapMinimumAtOne(scrollRendererFlag(value)); return true;
    case kRefitOnFrameKey: refitOnFrame_ = scrollRendererFlag(value); return true;
    default: return YGLScrollRenderTree::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> HVGLScrollRenderer::valueForProperty(int32_t key) const
{
    switch (key) {
    case kButtonPanModeKey: return YNumber::numberWithBool(buttonPanMode_);
    case kDraggingKey: return YNumber::numberWithBool(dragging_);
    case kExternalScrollKey: return YNumber::numberWithBool(externalScroll_);
    case kPointerLocationKey: return YGLYPointValue::create(edgeScroll_.pointerLocation());
    case kMaximumFromViewKey: return YNumber::numberWithBool(zoomLimits_.maximumFromView());
    case kZoomModeKey: return YNumber::numberWithInt(zoomMode_);
    case kVirtualCursorKey: return YGLYPointValue::create(virtual_.point());
    case kVirtualCursorModeKey: return YNumber::numberWithBool(virtual_.mode());
    case kReportZoomKey: return YNumber::numberWithBool(reportZoom_);
    case kRevealedDockEdgeKey: return YNumber::numberWithInt(docks_.revealedEdge());
    // Keys that are stored above but have no case here, such as the edge scroll switches, are also
    // answered by the base class.
    default: return YGLScrollRenderTree::valueForProperty(key);
    }
}

// The boolean setters come through here, so their fields change when the property is applied and
// not during this call.
void HVGLScrollRenderer::setFlag(int32_t key, bool value)
{
    submitProperty(YNumber::numberWithBool(value).get(), key);
}

// Reads the pending value, so a caller sees the mode it has just set even before it is applied.
// The drawing code uses the zoomMode_ field instead.
int32_t HVGLScrollRenderer::zoomMode() const
{
    return scrollRendererInt(pendingProperty(kZoomModeKey).get());
}

void HVGLScrollRenderer::setZoomMode(int32_t mode)
{
    submitProperty(YNumber::numberWithInt(mode).get(), kZoomModeKey);
}

void HVGLScrollRenderer::setFitLocked(bool locked) { setFlag(kFitLockedKey, locked); }
void HVGLScrollRenderer::setCapMinimumZoomAtOne(bool cap) { setFlag(kCapMinimumZoomKey, cap); }
void HVGLScrollRenderer::setEdgeScrollEnabled(bool enabled) { setFlag(kEdgeScrollEnabledKey, enabled); }
void HVGLScrollRenderer::setMaximumFromView(bool fromView) { setFlag(kMaximumFromViewKey, fromView); }
void HVGLScrollRenderer::setZoomChanged(bool changed) { setFlag(kZoomChangedKey, changed); }
void HVGLScrollRenderer::setReportZoom(bool report) { setFlag(kReportZoomKey, report); }
void HVGLScrollRenderer::setRefitOnFrame(bool refit) { setFlag(kRefitOnFrameKey, refit); }

// Besides marking the scroll as external this holds edge scrolling, whereas beginExternalScroll
// marks the tree as tracking.
void HVGLScrollRenderer::setExternalScroll(bool on)
{
    setFlag(kExternalScrollKey, on);
    setFlag(kEdgeScrollHoldKey, on);
}

// While tracking is applied, prepare does not count movement as elastic, so endExternalScroll must
// follow to let that state end.
void HVGLScrollRenderer::beginExternalScroll()
{
    setFlag(kExternalScrollKey, true);
    setFlag(kTrackingKey, true);
}

void HVGLScrollRenderer::endExternalScroll()
{
    setFlag(kExternalScrollKey, false);
    setFlag(kTrackingKey, false);
}

// The current content offset is stored as the origin both when the flag is set and when it is
// cleared.
void HVGLScrollRenderer::setFocusOrigin(bool on)
{
    setFlag(kFocusOriginFlagKey, on);
    submitProperty(YGLYPointValue::create(contentOffset()).get(), kFocusOriginKey);
}

bool HVGLScrollRenderer::reportZoom() const
{
    return scrollRendererFlag(pendingProperty(kReportZoomKey).get());
}

void HVGLScrollRenderer::invalidate(uint32_t mask)
{
    submitProperty(YNumber::numberWithUnsignedInt(mask).get(), kInvalidateKey);
}

void HVGLScrollRenderer::setFocusSettings(bool notify, float duration)
{
    submitProperty(HVGLFocusSettings::create(notify, duration).get(), kFocusSettingsKey);
}

bool HVGLScrollRenderer::virtualCursorMode() const
{
    return scrollRendererFlag(pendingProperty(kVirtualCursorModeKey).get());
}

void HVGLScrollRenderer::setVirtualCursorMode(bool on)
{
    // Elastic scrolling is the opposite of this mode: in it the offset follows from the cursor
    // position. Leaving the mode switches elastic scrolling on, whatever it was before.
    setFlag(kVirtualCursorModeKey, on);
    setElasticScrolling(!on);
}

YPoint HVGLScrollRenderer::virtualCursor() const
{
    return scrollRendererPoint(pendingProperty(kVirtualCursorKey).get()).value_or(virtual_.point());
}

int32_t HVGLScrollRenderer::revealedDockEdge() const
{
    return scrollRendererInt(pendingProperty(kRevealedDockEdgeKey).get());
}

void HVGLScrollRenderer::clearRevealedDockEdge()
{
    submitProperty(YNumber::numberWithInt(0).get(), kRevealedDockEdgeKey);
}

void HVGLScrollRenderer::setObserve(bool observe)
{
    // Kept in a field as well, because docks made later take their visibility from it and
    // pointerActionsOpen uses it to withhold input.
    observe_ = observe;
    docks_.setVisible(!observe);
}

void HVGLScrollRenderer::setDockBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top)
{
    docks_.setBitmaps(left, right, bottom, top);
}

void HVGLScrollRenderer::setButtonPanMode(bool on)
{
    // Switching the mode off in the middle of a drag ends that drag first: without this the
    // pointer would stay captured and the delegate would still believe a drag is running.
    if (!on && isDragging()) {
        setFlag(kDraggingKey, false);
        YGLScrollRenderTree::panEnded();
        if (delegate_) delegate_->dragStateChanged(false);
        if (YGLRenderManager* manager = renderManager()) manager->setPointerCapture(nullptr);
    }
    setFlag(kButtonPanModeKey, on);
}

bool HVGLScrollRenderer::buttonPanMode() const
{
    return scrollRendererFlag(pendingProperty(kButtonPanModeKey).get());
}

bool HVGLScrollRenderer::isDragging() const
{
    return scrollRendererFlag(pendingProperty(kDraggingKey).get());
}

YPoint HVGLScrollRenderer::pointerLocation() const
{
    return scrollRendererPoint(pendingProperty(kPointerLocationKey).get()).value_or(edgeScroll_.pointerLocation());
}

// --- Frame and content.

void HVGLScrollRenderer::applyFrame(YRect frame)
{
    YGLScrollRenderTree::applyFrame(frame);
    // While the frame is animated, its start, end and progress are recorded. Otherwise both ends
    // are the given frame and progress is 1, which is the value desktopTransform needs before it
    // snaps to pixels.
    YSmartPtr<YGLStateTransactionEntry> animation = activeTransactionForKey(kFrameKey);
    const YGLRectValue* from = animation ? YCastPtr<YGLRectValue>(animation->from()) : nullptr;
    const YGLRectValue* to = animation ? YCastPtr<YGLRectValue>(animation->to()) : nullptr;
    if (from && to) {
        frameFrom_ = from->value();
        frameTo_ = to->value();
        frameProgress_ = animation->progress();
    } else {
        frameFrom_ = frameTo_ = frame;
        frameProgress_ = 1.0;
    }
    docks_.place(frame);
    // Every applied frame requests new layout; the refit is added just when refitOnFrame_ is on,
    // and then moves a view that is at fit scale.
    invalidationMask_ |= kNewFrameFlags | (refitOnFrame_ ? kRefitAtFitFlag : 0);
}

void HVGLScrollRenderer::applyContentRect(YRect rect)
{
    YGLScrollRenderTree::applyContentRect(rect);
}

void HVGLScrollRenderer::applyZoomScale(float zoom)
{
    if (!virtual_.mode()) {
        YGLScrollRenderTree::applyZoomScale(zoom);
        return;
    }
    YGLScrollRenderTree::applyZoomScale(rubberBandZoom(zoom));
    // The offset comes after the zoom because offsetForCursor reads the applied zoom; the other
    // way round it would be worked out for the old scale.
    applyContentOffset(offsetForCursor(clampVirtualCursor(virtual_.point())));
}

// --- Zoom.

bool HVGLScrollRenderer::isAtFitScale() const
{
    return zoomLimits_.isAtFit(appliedZoomScale());
}

// Calls the base class's applyZoomScale to go past the virtual-cursor handling, then puts the
// middle of the content in the centre: content of 400 by 300 at 0, 0 gives the offset 200, 150.
void HVGLScrollRenderer::setZoomDirect(float zoom)
{
    if (std::fabs(double(zoom) - appliedZoomScale()) > kScrollRendererZoomEpsilon) zoomChanged_ = true;
    YGLScrollRenderTree::applyZoomScale(zoom);
    YRect content = appliedContentRect();
    applyContentOffset({content.x + content.width / 2, content.y + content.height / 2});
}

// Applies the limits for a fit scale and, when they say the zoom follows the fit, the zoom too. A
// mode other than 0 counts as forced.
void HVGLScrollRenderer::zoomLimits(bool force, float fitScale)
{
    HVGLScrollRendererZoomLimits::Limits limits =
        zoomLimits_.limits(fitScale, appliedContentsScale(), force || zoomMode_ != 0);
    applyNow(YNumber::numberWithFloat(limits.minimum).get(), kMinZoomScaleKey);
    // Without a maximum from the limits, the one already applied stays.
    if (limits.maximum) applyNow(YNumber::numberWithFloat(*limits.maximum).get(), kMaxZoomScaleKey);
    if (limits.zoomFollowsFit) setZoomDirect(fitScale);
    // During a frame animation the report waits: zoomChanged_ stays set, so one report follows
    // after the animation instead of one for every intermediate size.
    if (hasActiveTransactionForKey(kFrameKey)) return;
    if (zoomChanged_ && reportZoom_ && delegate_) delegate_->zoomScaleChanged(appliedZoomScale());
    // Cleared also when reports are held back, so a change made in that time is not announced
    // later.
    zoomChanged_ = false;
}

void HVGLScrollRenderer::setZoomClamped(float zoom)
{
    // The minimum must not exceed the maximum, as std::clamp requires.
    setZoomScale(std::clamp(zoom, minZoomScale(), maxZoomScale()));
}

void HVGLScrollRenderer::setZoomClampedAtPoint(YPoint viewPoint, float zoom)
{
    // Set before the zoom changes, so that this change already uses the point.
    setFocusPoint(viewPoint);
    setZoomClamped(zoom);
}

// --- Focusing.

YPoint HVGLScrollRenderer::clampVirtualCursor(YPoint point, bool whole) const
{
    YRect content = appliedContentRect();
    // The inner maximum with 0 keeps the range valid if the content size were negative. The upper
    // end is included, so content 400 wide allows 0 to 400.
    YPoint clamped = {std::clamp(point.x, 0.0, std::max(0.0, content.width)),
                      std::clamp(point.y, 0.0, std::max(0.0, content.height))};
    // Whole points are cut, not rounded: 10.7 becomes 10. panChanged asks for fractions instead,
    // because cutting would lose slow movement.
    if (whole) clamped = {std::trunc(clamped.x), std::trunc(clamped.y)};
    return clamped;
}

// Starts from the cursor as the wished offset, which would put it in the centre of the view, and
// then corrects both axes for content, frame and zoom. It reads applied values, so zoom and
// content must be set before it is called.
YPoint HVGLScrollRenderer::offsetForCursor(YPoint cursor) const
{
    YRect content = appliedContentRect();
    YRect frame = appliedFrame();
    double z = appliedZoomScale();
    YPoint target = cursor;
    elasticOffset(target.x, false, content.x, content.width, frame.width, z);
    elasticOffset(target.y, false, content.y, content.height, frame.height, z);
    target.x = std::min(target.x, content.width);
    target.y = std::max(target.y, 0.0);
    return target;
}

void HVGLScrollRenderer::focusOnPoint(YPoint position)
{
    YRect content = appliedContentRect();
    // The vertical coordinate is flipped: with content 300 high, a position of 20 becomes 280. The
    // cursor is stored first because the offset is worked out from it.
    virtual_.setPoint(clampVirtualCursor({position.x, content.height - position.y}));
    YPoint target = offsetForCursor(virtual_.point());
    YGLRenderManager* manager = renderManager();
    if (virtual_.focusDuration() > 0 && manager) {
        YGLAnimationCurve curve;
        manager->animatePropertyImmediately(this, nullptr, YGLYPointValue::create(target).get(), kContentOffsetKey,
                                            true, virtual_.focusDuration(), 0, curve);
        // A duration serves one focus; after it the next one jumps unless new focus settings
        // arrive.
        virtual_.clearFocusDuration();
    } else {
        applyContentOffset(target);
    }
    if (virtual_.takeFocusNotify()) postPointerMoved(virtual_.point());
}

void HVGLScrollRenderer::cursorFollow(YRect, YPoint)
{
    // Only a focus origin moves the view here, and nothing sets one yet.
    if (!virtual_.hasFocusOrigin()) return;
}

// Posted holding this tree; the owner clears the delegate on the main thread when it lets go,
// so a notice that arrives after that does nothing.
void HVGLScrollRenderer::postPointerMoved(YPoint point)
{
    if (!delegate_) return;
    YPerformOnMainThread(YMakeSelector(this, &HVGLScrollRenderer::deliverPointerMoved, point).get(), false);
}

void HVGLScrollRenderer::deliverPointerMoved(YPoint point)
{
    if (delegate_) delegate_->pointerMoved(point);
}

// --- The prepare pass.

YGLMatrix4 HVGLScrollRenderer::prepare(YGLPrepareInfo* info)
{
    // Picking passes skip the layout, the docks and the notice to the delegate, since they draw
    // nothing.
    if (!info->picking && invalidationMask_ != 0) {
        applyNow(nullptr, kLayoutNowKey);
        // Reset to the layer update bit and not to zero, so after a first request the delegate is
        // called in each drawing prepare, with this bit alone if nothing else was requested.
        invalidationMask_ = kLayerUpdateFlag;
    }
    // Edge scrolling pauses during a zoom gesture and while the zoom is below its minimum, when
    // the scale has yet to come back into range.
    if (!isZooming() && appliedZoomScale() >= minZoomScale() && edgeScroll_.enabled() &&
        edgeScroll_.allowed()) {
        edgeScroll_.compute(*this, dragging_, externalScroll_);
        applyEdgeScroll();
    }
    YRect view = viewRect(info);
    bool moving = false;
    // A frame or offset animation already decides the position, so the elastic step is left out;
    // running both would have them pull against each other.
    if (info->picking || hasActiveTransactionForKey(kFrameKey) || hasActiveTransactionForKey(kContentOffsetKey)) {
        elasticActive_ = false;
        bounceFromScroll_ = false;
    } else {
        moving = step(view.size(), info->elapsedTime);
        // Movement under tracking belongs to the scroll. bounceFromScroll_ stays set after
        // tracking ends until the movement stops, so updateDocks can tell the bounce after a
        // scroll from other elastic movement.
        if (isTrackingApplied()) {
            bounceFromScroll_ = true;
            elasticActive_ = false;
        } else {
            elasticActive_ = moving;
            if (!moving) bounceFromScroll_ = false;
        }
        if (moving) info->needsAnotherFrame = true;
    }
    float zoom = appliedZoomScale();
    // At exactly 1 or 2 a desktop pixel covers whole pixels and stays sharp without filtering; a
    // zoom such as 1.5 needs the smoothing.
    if (delegate_) delegate_->setSmoothFiltering(zoom != 1.0f && zoom != 2.0f);
    if (!info->picking) updateDocks();
    // Set before the base prepare so that the children are prepared with this frame's transform.
    setContentTransform(desktopTransform(view.size()), moving);
    // Calls YGLRenderTree's version by name: the scroll step and the content transform have
    // already been dealt with above.
    YGLMatrix4 world = YGLRenderTree::prepare(info);
    // Comes after the children are prepared, because HVGLRendererScrolling::desktopPrepared reads
    // their prepared flags to decide whether the pattern can be left out.
    if (delegate_ && !info->picking) delegate_->desktopPrepared(info->contextTransform);
    return world;
}

// Builds the matrix that places the content in the view. Read from the last call back, it moves
// the content offset to the origin, scales there, and moves it to the viewport's centre: in a
// viewport 800 wide, content x equal to the offset lands at 400 at any zoom.
YGLMatrix4 HVGLScrollRenderer::desktopTransform(YSize viewport) const
{
    YRect f = appliedFrame();
    YRect c = appliedContentRect();
    YPoint o = appliedContentOffset();
    float z = appliedZoomScale();
    YGLMatrix4 m = YGLMatrix4::makeTranslation(float(f.x), float(f.y), 0);
    if (zoomMode_ == 3) {
        // Lines the content up with the frame's far vertical edge at zoom 1: in a frame 600 high,
        // content 500 high starts at 100 and ends at 600. The content offset plays no part in this
        // mode.
        m.translate(0, float(f.height - c.height), 0);
        m.scale(z, z, z);
        return m;
    }
    float sx = z, sy = z;
    // Mode 2 stretches the axes separately to fill the frame: content of 400 by 300 in 200 by 100
    // is scaled by 0.5 and 0.333. Empty content keeps the zoom, which avoids a division by zero.
    if (zoomMode_ == 2 && c.width > 0 && c.height > 0) {
        sx = float(f.width / c.width);
        sy = float(f.height / c.height);
    }
    // Rounding is for a view at rest; during a scroll or frame animation it would make the
    // movement advance in whole-pixel jumps.
    bool snap = snapToPixels_ && isSettled() && frameProgress_ >= 1.0;
    if (snap) {
        // Rounded once: rounding the viewport's centre first put a desktop as tall (or wide) as
        // an odd viewport half a pixel off, then a whole one, so its top row fell outside.
        m.translate(float(std::round(viewport.width * 0.5 - o.x)), float(std::round(viewport.height * 0.5 - o.y)), 0);
        m.translate(float(std::round(o.x)), float(std::round(o.y)), 0);
        m.scale(sx, sy, z);
        m.translate(float(-std::round(o.x)), float(-std::round(o.y)), 0);
    } else {
        m.translate(float(viewport.width * 0.5 - o.x), float(viewport.height * 0.5 - o.y), 0);
        m.translate(float(o.x), float(o.y), 0);
        m.scale(sx, sy, z);
        m.translate(float(-o.x), float(-o.y), 0);
    }
    return m;
}

void HVGLScrollRenderer::updateDocks()
{
    // Elastic movement left over from a scroll is not passed as movement here, because
    // bounceFromScroll_ masks it.
    int32_t revealed = docks_.slide(*this, hasActiveTransactions() || (elasticActive_ && !bounceFromScroll_));
    applyNow(YNumber::numberWithInt(revealed).get(), kRevealedDockEdgeKey);
}

// --- Edge auto-scroll.

void HVGLScrollRenderer::applyEdgeScroll()
{
    // An external scroll sets the offset itself, so neither the offset nor the tracking flag is
    // touched.
    if (externalScroll_) return;
    YPoint offset;
    if (edgeScroll_.opens(buttonPanMode_, dragging_, elasticActive_) && edgeScroll_.offset(*this, offset)) {
        // Tracking is switched on before the offset moves, so the next elastic step takes this as
        // a scroll.
        if (!isTrackingApplied()) applyNow(YNumber::numberTrue().get(), kTrackingKey);
        applyNow(YGLYPointValue::create(offset).get(), kContentOffsetKey);
        // The pointer rests while the content moves beneath it, so it now points at another place
        // on the desktop and has to be reported again.
        postPointerMoved(edgeScroll_.pointerLocation());
    } else if (isTrackingApplied()) {
        // Edge scrolling has stopped, so the tracking it switched on is released and the elastic
        // step can settle the view.
        applyNow(YNumber::numberFalse().get(), kTrackingKey);
    }
}

// --- Input.

bool HVGLScrollRenderer::pointerActionsOpen() const
{
    // Input goes to the delegate as pointer actions just when no drag or external scroll is using
    // it and the view is not observing. The delegate is tested last, so callers may use it without
    // another check.
    return !dragging_ && !externalScroll_ && !observe_ && delegate_;
}

// Raw touches are ignored; handleEvent receives them as recognised gestures.
void HVGLScrollRenderer::handleTouchEvent(YGLMultiTouchEvent*) {}

void HVGLScrollRenderer::handleMouseEvent(YGLMouseEvent* event)
{
    // A mouse event uses the real pointer, also in virtual-cursor mode.
    bool virtualMode = virtual_.mode();
    if (virtualMode) setVirtualCursorMode(false);
    handleMouse(event);
    if (virtualMode) setVirtualCursorMode(true);
}

void HVGLScrollRenderer::handleMouse(YGLMouseEvent* event)
{
    YPoint l = event->location;
    YGLRenderManager* manager = renderManager();
    switch (event->kind) {
    case YGLMouseEvent::kMove:
        submitProperty(YGLYPointValue::create(l).get(), kPointerLocationKey);
        // The vertical difference is reversed: a drag from 100, 100 to 130, 80 gives 30, 20. With
        // zero velocity the content does not run on when the button is released.
        if (dragging_) panChanged({l.x - dragStart_.x, dragStart_.y - l.y}, {0, 0});
        else if (pointerActionsOpen()) delegate_->pointerMoved(l);
        return;
    case YGLMouseEvent::kLeftDown:
        if (buttonPanMode_) {
            setFlag(kEdgeScrollHoldKey, true);
            setFlag(kDraggingKey, true);
            // The drag follows at once; the transaction only publishes it.
            dragging_ = true;
            dragStart_ = l;
            panBegan();
            if (delegate_) delegate_->dragStateChanged(true);
            // Captured so that moves and the release still arrive when the pointer leaves the view
            // during the drag.
            if (manager) manager->setPointerCapture(this);
        } else if (pointerActionsOpen()) {
            // Buttons are numbered 1 for left, 2 for right and 4 for the other one; the first flag
            // tells down from up.
            delegate_->mouseButton(l, 1, true, true);
        }
        return;
    case YGLMouseEvent::kLeftUp:
        if (dragging_) {
            setFlag(kDraggingKey, false);
            dragging_ = false;
            panEnded();
            if (delegate_) delegate_->dragStateChanged(false);
        } else if (pointerActionsOpen()) {
            delegate_->mouseButton(l, 1, false, true);
        }
        // Sent after a plain click as well as after a drag, with the edge revealed at that moment.
        if (delegate_) delegate_->dockBounce(docks_.revealedEdge());
        if (manager) manager->setPointerCapture(nullptr);
        return;
    case YGLMouseEvent::kOtherDown:
    case YGLMouseEvent::kOtherUp:
        if (pointerActionsOpen()) delegate_->mouseButton(l, 4, event->kind == YGLMouseEvent::kOtherDown, true);
        return;
    case YGLMouseEvent::kRightDown:
    case YGLMouseEvent::kRightUp:
        if (pointerActionsOpen()) delegate_->mouseButton(l, 2, event->kind == YGLMouseEvent::kRightDown, true);
        return;
    case YGLMouseEvent::kScroll:
    case YGLMouseEvent::kScrollAlternate:
        // While panning by button or scrolling externally the wheel zooms; otherwise it goes to
        // the delegate, with the two wheel kinds kept apart.
        if (buttonPanMode_ || externalScroll_) zoomByScroll(l, event->delta);
        else if (delegate_ && event->kind == YGLMouseEvent::kScroll) delegate_->scrollWheel(l, event->delta);
        else if (delegate_) delegate_->secondaryScroll(l, event->delta);
        return;
    default:
        return;
    }
}

void HVGLScrollRenderer::zoomByScroll(YPoint location, float delta)
{
    setFocusPoint(location);
    // The step is relative to the current zoom: a delta of 2 multiplies it by 1.1, so zoom 1.5
    // becomes 1.65.
    float zoom = (delta * 0.05f + 1) * zoomScale();
    setZoomScale(zoom);
    if (delegate_) delegate_->zoomScaleChanged(zoom);
}

// Sends a gesture to the handler for its type and ignores other types. The handlers use their cast
// without a test because it has already succeeded here.
void HVGLScrollRenderer::handleEvent(YGLHiLevelEvent* event)
{
    if (YCastPtr<YGLPanEvent>(event)) handlePan(event);
    else if (YCastPtr<YGLZoomEvent>(event)) handleZoom(event);
    else if (YCastPtr<YGLHoverEvent>(event)) handleHover(event);
    else if (YCastPtr<YGLTapEvent>(event)) handleTap(event);
    else if (YCastPtr<YGLLongPressEvent>(event)) handleLongPress(event);
}

void HVGLScrollRenderer::handlePan(YGLHiLevelEvent* event)
{
    YGLPanEvent* pan = YCastPtr<YGLPanEvent>(event);
    // While a long press holds the button, handleLongPress sends the movement, so the pan must not
    // scroll as well. In virtual-cursor mode the pan goes on, because it moves the cursor that
    // drags.
    if (buttonHeld_ && !virtual_.mode()) return;
    if (pan->touchCount == 2) {
        if (delegate_) delegate_->twoFingerPan(pan);
        return;
    }
    if (pan->touchCount != 1) return;
    if (pan->state == 0) {
        setFocusPoint(pan->location);
        panBegan();
    } else if (pan->state == 1) {
        panChanged(pan->translation, pan->velocity);
        // In this mode the pan has moved the cursor, so its new position is reported; an ordinary
        // pan moves the content and sends no pointer position.
        if (virtual_.mode() && delegate_) delegate_->pointerMoved(virtual_.point());
    } else if (pan->state == 2) {
        panEnded();
        if (delegate_) delegate_->dockBounce(docks_.revealedEdge());
    }
}

void HVGLScrollRenderer::handleZoom(YGLHiLevelEvent* event)
{
    YGLZoomEvent* zoom = YCastPtr<YGLZoomEvent>(event);
    if (zoom->state == 0) {
        // The point between the fingers is set before the gesture begins, so the zoom works around
        // it from the first change.
        setFocusPoint(zoom->location);
        zoomBegan();
    } else if (zoom->state == 1) {
        zoomChanged(zoom->scale);
    } else if (zoom->state == 2) {
        zoomEnded();
    }
}

// Start and end tell edge scrolling whether the pointer is inside the view; other hover states are
// ignored.
void HVGLScrollRenderer::handleHover(YGLHiLevelEvent* event)
{
    if (event->state == 0) {
        YLog(kHVGLScrollRendererTag, this, 3, "EVT: hover began.");
        setFlag(kPointerInsideKey, true);
        setFlag(kEdgeScrollSuppressedKey, true);
    } else if (event->state == 2) {
        YLog(kHVGLScrollRendererTag, this, 3, "EVT: hover ended.");
        setFlag(kPointerInsideKey, false);
    }
}

void HVGLScrollRenderer::handleTap(YGLHiLevelEvent* event)
{
    YGLTapEvent* tap = YCastPtr<YGLTapEvent>(event);
    // A tap that arrives during tracking belongs to a scroll and must not become a click on the
    // desktop.
    if (!delegate_ || isTrackingApplied()) return;
    if (tap->touchCount == 1 && tap->tapCount == 1) delegate_->singleTap(tap->location);
    else if (tap->touchCount == 1 && tap->tapCount == 2) delegate_->doubleTap(tap->location);
    else if (tap->touchCount == 2 && tap->tapCount == 1) delegate_->twoFingerTap(tap->location);
}

void HVGLScrollRenderer::handleLongPress(YGLHiLevelEvent* event)
{
    YGLLongPressEvent* press = YCastPtr<YGLLongPressEvent>(event);
    if (!delegate_) return;
    // In virtual-cursor mode the press acts where the cursor is, not under the finger.
    YPoint point = virtual_.mode() ? virtual_.point() : press->location;
    if (press->state == 0) {
        if (isTrackingApplied() || buttonHeld_) return;
        // A hard press means a right click: with a maximum force of 5 it takes more than 4. If
        // both forces read 0 the comparison is false, and the press holds the left button.
        longPressRightClick_ = press->force > 0.8f * press->maximumForce;
        if (longPressRightClick_) {
            // The right click is complete at once, with down and up sent together, while the left
            // button stays down until the press ends.
            delegate_->mouseButton(point, 2, true, false);
            delegate_->mouseButton(point, 2, false, false);
        } else {
            delegate_->mouseButton(point, 1, true, false);
        }
        // Set for the right click too, so that no second press can start before this one ends.
        buttonHeld_ = true;
    } else if (press->state == 1) {
        if (!longPressRightClick_ && !virtual_.mode() && buttonHeld_) delegate_->pointerMoved(press->location);
    } else if (press->state == 2) {
        if (!buttonHeld_) return;
        // The right button was already released at the start, so an up is sent for the left button
        // alone.
        if (!longPressRightClick_) delegate_->mouseButton(point, 1, false, false);
        buttonHeld_ = false;
    }
}

// --- Pan and zoom gestures.

void HVGLScrollRenderer::panBegan()
{
    if (virtual_.mode()) {
        // The content does not follow the finger in this mode, so the base class's pan is not
        // started; tracking is still applied so that prepare and handleTap treat this as a scroll.
        virtual_.beginPan();
        applyNow(YNumber::numberTrue().get(), kTrackingKey);
        return;
    }
    YGLScrollRenderTree::panBegan();
    // The field changes at once, ahead of the submitted property. Otherwise a prepare in between
    // could run applyEdgeScroll, whose last branch would end this pan's tracking.
    edgeScroll_.setAllowed(false);
    setFlag(kEdgeScrollAllowedKey, false);
}

// Slow movement is taken as standing still and fast movement is capped, each axis by itself: 40,
// -5000 becomes 0, -3000.
YPoint HVGLScrollRenderer::adjustedPanVelocity(YPoint velocity)
{
    auto axis = [](double v) {
        if (std::fabs(v) < 50) return 0.0;
        return std::clamp(v, -3000.0, 3000.0);
    };
    return {axis(velocity.x), axis(velocity.y)};
}

void HVGLScrollRenderer::panChanged(YPoint translation, YPoint velocity)
{
    YPoint v = adjustedPanVelocity(velocity);
    if (!virtual_.mode()) {
        YGLScrollRenderTree::panChanged(translation, v);
        return;
    }
    YPoint move = virtual_.panMove(translation, v, appliedZoomScale());
    // Kept in fractions of a point, so that slow pans add up.
    YPoint point = virtual_.point();
    YPoint cursor = clampVirtualCursor({point.x + move.x, point.y - move.y}, false);
    // Stored directly so that the next move adds to this position without waiting for the
    // submitted property to be applied.
    virtual_.setPoint(cursor);
    submitProperty(YGLYPointValue::create(cursor).get(), kVirtualCursorKey);
    applyContentOffset(offsetForCursor(cursor));
    // The offset has been set from the cursor, so no velocity may remain that would carry the
    // content on after the pan.
    submitProperty(YGLYPointValue::create({0, 0}).get(), kVelocityKey);
}

void HVGLScrollRenderer::panEnded()
{
    YGLScrollRenderTree::panEnded();
    // Undoes what panBegan switched off, again in the field first and then through the property.
    edgeScroll_.setAllowed(true);
    setFlag(kEdgeScrollAllowedKey, true);
}

void HVGLScrollRenderer::zoomEnded()
{
    YGLScrollRenderTree::zoomEnded();
    // A pinch can end outside the limits, so the zoom is reported clamped: 3.4 with a maximum of 3
    // is announced as 3.
    if (delegate_) delegate_->zoomScaleChanged(std::clamp(zoomScale(), minZoomScale(), maxZoomScale()));
}
