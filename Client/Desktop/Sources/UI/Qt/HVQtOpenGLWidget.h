#pragma once
// The widget of an OpenGL view: a QOpenGLWidget of the view's pixel format (a compatibility
// profile, as the scene toolkit draws) that keeps its picture between paints, so a paint that
// draws nothing new shows the last frame. It reports to the view: the context made
// (initializeGL), each paint, each frame swap of its window, a move to another screen, and the
// context given up; its input and the drags over it reach the view as any view widget's do.

#include "Client/Desktop/Sources/UI/Qt/HVQtDropTarget.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtInputWidget.h"

#include <QOpenGLWidget>

class HVOpenGLView;

class HVQtOpenGLWidget : public HVQtInputWidget<QOpenGLWidget> {
public:
    explicit HVQtOpenGLWidget(HVOpenGLView* view);
    // QOpenGLWidget destroys its context after this part is gone: the context's signal must not
    // reach the view through it then.
    ~HVQtOpenGLWidget() override;
    HVOpenGLView* view() const { return view_; }
    // True while Qt runs paintGL: what is drawn then shows without asking for another paint.
    bool isPainting() const { return painting_; }
    // A paint that shows what the view drew outside one. Any other paint is Qt's own (an
    // expose, a frame buffer made again), and the view is told its target is not vouched for.
    void requestPaint();

protected:
    void initializeGL() override;
    void paintGL() override;
    // Qt has made the frame buffer object again (a new size or scale): its pixels are unknown.
    void resizeGL(int width, int height) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override { dropTarget_.enter(this, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dropTarget_.move(this, event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { dropTarget_.leave(); }
    void dropEvent(QDropEvent* event) override { dropTarget_.drop(this, event); }

private:
    HVOpenGLView* view_;
    HVQtDropTarget dropTarget_;
    bool painting_ = false;
    bool paintRequested_ = false;
};
