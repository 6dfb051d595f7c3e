#include "Client/Desktop/Sources/UI/Qt/HVQtOpenGLViewPeer.h"

#include <QOpenGLContext>

HVQtOpenGLViewPeer::HVQtOpenGLViewPeer(HVOpenGLView* view) : HVQtWidgetPeer(new HVQtOpenGLWidget(view)) {}

YSmartPtr<YGLPlatformGLContext> HVQtOpenGLViewPeer::openGLContext(std::string* error)
{
    HVQtOpenGLWidget* widget = glWidget();
    if (!widget || !widget->context() || !widget->context()->isValid()) {
        if (error) *error = "Qt has not made the view's OpenGL context (its window has not shown)";
        return nullptr;
    }
    // The wrapper reaches the context through the widget, so it serves a context Qt made again.
    if (!context_) context_ = YMake<HVQtGLContext>(widget);
    return context_;
}

void HVQtOpenGLViewPeer::flushBuffer()
{
    HVQtOpenGLWidget* widget = glWidget();
    if (widget && !widget->isPainting()) widget->requestPaint();
}
