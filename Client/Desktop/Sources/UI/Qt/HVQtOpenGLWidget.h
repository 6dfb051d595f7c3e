#pragma once
// The widget of an OpenGL view: a QOpenGLWidget of the view's pixel format (a compatibility
// profile, as the scene toolkit draws) that keeps its picture between paints, so a paint that
// draws nothing new shows the last frame. It reports to the view: the context made
// (initializeGL), each paint, each frame swap of its window, a move to another screen, and the
// context given up; its input reaches the view as any view widget's does.

#include "Client/Desktop/Sources/UI/Qt/HVQtInputWidget.h"

#include <QOpenGLWidget>

class HVOpenGLView;

class HVQtOpenGLWidget : public HVQtInputWidget<QOpenGLWidget> {
public:
    explicit HVQtOpenGLWidget(HVOpenGLView* view);
    HVOpenGLView* view() const { return view_; }
    // True while Qt runs paintGL: what is drawn then shows without asking for another paint.
    bool isPainting() const { return painting_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent* event) override;

private:
    HVOpenGLView* view_;
    bool painting_ = false;
};
