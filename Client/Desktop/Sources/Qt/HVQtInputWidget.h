#pragma once
// A view widget of any Qt widget class whose input reaches its view in AppKit's terms
// (HVQtViewInput), the touchpad's gestures too: the plain view widget and the OpenGL view's
// widget both stand on it. Moves without a button are tracked, for the window's cursor
// rectangles and the views that follow them.

#include "Client/Desktop/Sources/Qt/HVQtViewInput.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

template <class Base> class HVQtInputWidget : public Base {
public:
    explicit HVQtInputWidget(HVView* view) : input_(view) { this->setMouseTracking(true); }

protected:
    void mousePressEvent(QMouseEvent* event) override { input_.mouse(this, event); }
    void mouseMoveEvent(QMouseEvent* event) override { input_.mouse(this, event); }
    void mouseReleaseEvent(QMouseEvent* event) override { input_.mouse(this, event); }
    void enterEvent(QEnterEvent* event) override { input_.entered(this, event); }
    void leaveEvent(QEvent*) override { input_.left(); }
    // Keys reach views that take the first responder (tables, grids); the wheel every view.
    void keyPressEvent(QKeyEvent* event) override { input_.key(event); }
    void keyReleaseEvent(QKeyEvent* event) override { input_.key(event); }
    void wheelEvent(QWheelEvent* event) override { input_.wheel(this, event); }
    void focusOutEvent(QFocusEvent* event) override
    {
        input_.focusOut();
        Base::focusOutEvent(event);
    }
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::NativeGesture) return Base::event(event);
        input_.gesture(this, static_cast<QNativeGestureEvent*>(event));
        return true;
    }

private:
    HVQtViewInput input_;
};
