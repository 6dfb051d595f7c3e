#pragma once
// The input of a view's widget in AppKit's terms, shared by every kind of view widget: mouse
// buttons, drags and (for views that track them) moves, keys of views that take the first
// responder, the wheel, the touchpad's gestures (magnify and rotate with their phases, smart
// magnify and swipes), and the pointer entering and leaving. Each event passes the
// application's event hook first; a press goes to the view the roles find under it.

#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtEventTranslator.h"

class QEnterEvent;
class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

class HVQtViewInput {
public:
    explicit HVQtViewInput(HVView* view) : view_(view) {}

    void mouse(QWidget* widget, QMouseEvent* event);
    void key(QKeyEvent* event);
    void focusOut() { translator_.reset(); }
    void wheel(QWidget* widget, QWheelEvent* event);
    // Qt's begin and end frame a pinch or a rotation without naming it: the first update begins
    // the magnify or rotate gesture (phase began, then its first step changed), the end ends the
    // one under way. Pans come as wheel events and are left to them.
    void gesture(QWidget* widget, QNativeGestureEvent* event);
    // The pointer came in at the event's place.
    void entered(QWidget* widget, QEnterEvent* event);
    void left();

private:
    void deliver(const HVEvent& event);
    HVView* view_;
    // The view a press went to (by the roles' hit testing), which gets the drags and the release.
    YSmartPtr<HVView> pressed_;
    HVQtEventTranslator translator_;
    // The event type of the magnify or rotate gesture under way, 0 for none.
    int32_t gestureType_ = 0;
};
