/*
 * Translates Qt input events into the role's events, with places flipped from Qt's top-left origin
 * and converted to window coordinates. Keys, wheel and gestures go through one delivery step that
 * asks the application's hook first; mouse events ask it themselves because their target may be
 * another view. Two pieces of state last between events: the view that took the press and the
 * gesture under way.
 */
#include "Client/Desktop/Sources/Qt/HVQtViewInput.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace {

// The gesture subtypes of the touchpad's events, as the remote gesture messages carry them.
constexpr int16_t kHVQtViewInputRotateSubtype = 5;
constexpr int16_t kHVQtViewInputMagnifySubtype = 8;
constexpr int16_t kHVQtViewInputSwipeSubtype = 16;

} // namespace

void HVQtViewInput::deliver(const HVEvent& event)
{
    // A hook that returns true has consumed the event, and the view does not see it.
    if (HVApplication::shared()->hookEvent(event, view_->window())) return;
    // Holds the view while its handler runs, since the handler may drop the last other reference
    // to it.
    YSmartPtr<HVView> keep(view_);
    view_->dispatchEvent(event);
}

void HVQtViewInput::mouse(QWidget* widget, QMouseEvent* event)
{
    HVEvent translated = translator_.mouseEvent(*event, widget->height());
    translated.locationInWindow = view_->convertPointToWindow(translated.locationInWindow);
    HVUIWindow* window = view_->window();
    if (HVApplication::shared()->hookEvent(translated, window)) return;
    YSmartPtr<HVView> keep(view_);
    // The window is told the pointer's place for presses and releases as well as moves, before the
    // view gets the event.
    if (window) window->userMouseMoved(translated.locationInWindow);
    // With no press recorded here a move reaches only a view that tracks moves; otherwise it ends
    // here.
    if (event->type() == QEvent::MouseMove && !pressed_) {
        if (view_->tracksMouseMoved() && translated.type == kHVEventMouseMoved) view_->dispatchEvent(translated);
        return;
    }
    // A press goes to the view the roles find under it when that lies outside this one (a
    // divider's grip reaches beyond its widget); the drags and the release follow it.
    if (event->type() == QEvent::MouseButtonPress && !pressed_) {
        HVView* hit = window && window->contentView() ? window->contentView()->hitTest(translated.locationInWindow) : nullptr;
        // A hit on this view or its descendants, or no hit at all, keeps the press on this view. A
        // second button pressed during a drag does not choose again.
        pressed_ = hit && !hit->isDescendantOf(view_) ? hit : view_;
    }
    // A strong reference of its own, because pressed_ may be cleared before the dispatch below.
    YSmartPtr<HVView> target = pressed_ ? pressed_ : YSmartPtr<HVView>(view_);
    // buttons() no longer holds the released button: with left and right down, releasing left
    // keeps the target and releasing right then clears it.
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) pressed_ = nullptr;
    target->dispatchEvent(translated);
}

void HVQtViewInput::key(QKeyEvent* event)
{
    if (!view_->acceptsFirstResponder()) {
        // An ignored key is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    deliver(translator_.keyEvent(*event));
}

void HVQtViewInput::wheel(QWidget* widget, QWheelEvent* event)
{
    // A wheel's notch (120 eighths of a degree) scrolls four lines of ten points; touchpads give pixels.
    constexpr double kPointsPerNotch = 40;
    HVEvent translated;
    translated.type = kHVEventScrollWheel;
    const bool precise = !event->pixelDelta().isNull();
    translated.hasPreciseScrollingDeltas = precise;
    translated.lineDeltaX = event->angleDelta().x() / 120.0;
    translated.lineDeltaY = event->angleDelta().y() / 120.0;
    // One notch up is an angle delta of 120, so 1 line and 40 points; a pixel delta of 12 is taken
    // as 12 points.
    translated.scrollingDeltaY = precise ? event->pixelDelta().y() : translated.lineDeltaY * kPointsPerNotch;
    translated.scrollingDeltaX = precise ? event->pixelDelta().x() : translated.lineDeltaX * kPointsPerNotch;
    switch (event->phase()) {
    case Qt::ScrollBegin: translated.phase = kHVEventPhaseBegan; break;
    case Qt::ScrollUpdate: translated.phase = kHVEventPhaseChanged; break;
    case Qt::ScrollEnd: translated.phase = kHVEventPhaseEnded; break;
    case Qt::ScrollMomentum: translated.momentumPhase = kHVEventPhaseChanged; break;
    default: break;
    }
    QPointF position = event->position();
    // In a widget 100 high, Qt's y of 40 from the top becomes 60 from the bottom.
    translated.locationInWindow = view_->convertPointToWindow(YPoint{position.x(), widget->height() - position.y()});
    deliver(translated);
}

void HVQtViewInput::entered(QWidget* widget, QEnterEvent* event)
{
    HVEvent entered;
    if (event) {
        const QPointF position = event->position();
        entered.locationInWindow = view_->convertPointToWindow(YPoint{position.x(), widget->height() - position.y()});
    }
    view_->mouseEntered(entered);
}

void HVQtViewInput::left()
{
    HVEvent exited;
    view_->mouseExited(exited);
}

void HVQtViewInput::gesture(QWidget* widget, QNativeGestureEvent* event)
{
    HVEvent translated;
    const QPointF position = event->position();
    translated.locationInWindow = view_->convertPointToWindow(YPoint{position.x(), widget->height() - position.y()});
    auto endUnderWay = [&] {
        if (!gestureType_) return;
        HVEvent ended = translated;
        ended.type = gestureType_;
        ended.subtype = gestureType_ == kHVEventMagnify ? kHVQtViewInputMagnifySubtype : kHVQtViewInputRotateSubtype;
        ended.phase = kHVEventPhaseEnded;
        // Cleared before the delivery, so an event arriving from within the handler finds no
        // gesture to end a second time.
        gestureType_ = 0;
        deliver(ended);
    };
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        // Closes a gesture whose end did not arrive; the new one starts only when an update tells
        // its type.
        endUnderWay();
        return;
    case Qt::EndNativeGesture:
        endUnderWay();
        return;
    case Qt::ZoomNativeGesture:
        translated.type = kHVEventMagnify;
        translated.subtype = kHVQtViewInputMagnifySubtype;
        translated.magnification = event->value();
        break;
    case Qt::RotateNativeGesture:
        translated.type = kHVEventRotate;
        translated.subtype = kHVQtViewInputRotateSubtype;
        translated.rotation = event->value();
        break;
    case Qt::SmartZoomNativeGesture:
        translated.type = kHVEventSmartMagnify;
        deliver(translated);
        return;
    case Qt::SwipeNativeGesture: {
        // Qt gives the direction as an angle (0 right, 90 up, 180 left, 270 down), AppKit as
        // deltas: -1 for a swipe to the right, 1 for one upwards.
        translated.type = kHVEventSwipe;
        translated.subtype = kHVQtViewInputSwipeSubtype;
        // Brings the angle into 0 to 359, as % keeps the sign: -90 becomes 270, a swipe down, and
        // 450 becomes 90.
        const long angle = ((std::lround(event->value()) % 360) + 360) % 360;
        translated.swipeDeltaX = angle == 0 ? -1 : angle == 180 ? 1 : 0;
        translated.swipeDeltaY = angle == 90 ? 1 : angle == 270 ? -1 : 0;
        deliver(translated);
        return;
    }
    default:
        return;
    }
    // A rotation step during a pinch ends the pinch and begins a rotation, so at most one gesture
    // is under way.
    if (gestureType_ != translated.type) {
        endUnderWay();
        HVEvent began = translated;
        began.phase = kHVEventPhaseBegan;
        // The began event carries no amount, so a view that sums the steps counts the first one
        // once, from the changed event below.
        began.magnification = 0;
        began.rotation = 0;
        gestureType_ = translated.type;
        deliver(began);
    }
    translated.phase = kHVEventPhaseChanged;
    deliver(translated);
}
