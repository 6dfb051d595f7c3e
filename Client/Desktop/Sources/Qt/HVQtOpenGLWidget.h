#pragma once
// The widget of an OpenGL view: it holds the view's native OpenGL window (HVQtOpenGLWindow)
// over its whole area through a window container, and takes the view's input as any view
// widget does: the window and its container let the pointer through to it, and the drags over
// it reach the view. A grab of the widget (QWidget::grab) does not hold the window's picture;
// the X server's picture of the window does.

#include "Client/Desktop/Sources/Qt/HVQtDropTarget.h"
#include "Client/Desktop/Sources/Qt/HVQtInputWidget.h"

#include <QWidget>

class HVOpenGLView;
class HVQtOpenGLWindow;

class HVQtOpenGLWidget : public HVQtInputWidget<QWidget> {
public:
    explicit HVQtOpenGLWidget(HVOpenGLView* view);
    // The window goes with its container, after the view: it must not report to the view then.
    ~HVQtOpenGLWidget() override;
    HVOpenGLView* view() const { return view_; }
    HVQtOpenGLWindow* glWindow() const { return window_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override { dropTarget_.enter(this, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dropTarget_.move(this, event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { dropTarget_.leave(); }
    void dropEvent(QDropEvent* event) override { dropTarget_.drop(this, event); }

private:
    HVOpenGLView* view_;
    HVQtDropTarget dropTarget_;
    HVQtOpenGLWindow* window_;
    QWidget* container_;
};
