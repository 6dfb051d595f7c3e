/*
 * Forwards a view's context, flush and redraw requests to the native OpenGL window inside its
 * widget, each call looking the widget up again and doing nothing, or returning null or false,
 * when there is none.
 */
#include "Client/Desktop/Sources/Qt/HVQtOpenGLViewPeer.h"

#include "Client/Desktop/Sources/Qt/HVQtOpenGLWindow.h"

#include <QOpenGLContext>

HVQtOpenGLViewPeer::HVQtOpenGLViewPeer(HVOpenGLView* view) : HVQtWidgetPeer(new HVQtOpenGLWidget(view)) {}

YSmartPtr<YGLPlatformGLContext> HVQtOpenGLViewPeer::openGLContext(std::string* error)
{
    HVQtOpenGLWidget* widget = glWidget();
    HVQtOpenGLWindow* window = widget ? widget->glWindow() : nullptr;
    if (!window || !window->context() || !window->context()->isValid()) {
        if (error) *error = "Qt has not made the view's OpenGL context (its window has not shown)";
        return nullptr;
    }
    // The window never replaces a context once it has made one, so the wrapper from the first
    // success serves the later calls too.
    if (!context_) context_ = YMake<HVQtGLContext>(window);
    return context_;
}

void HVQtOpenGLViewPeer::flushBuffer(const YIntRect* area)
{
    if (HVQtOpenGLWidget* widget = glWidget()) widget->glWindow()->present(area);
}

bool HVQtOpenGLViewPeer::keepsTarget() const
{
    HVQtOpenGLWidget* widget = glWidget();
    return widget && widget->glWindow()->keepsBackBuffer();
}

void HVQtOpenGLViewPeer::setNeedsDisplay()
{
    if (HVQtOpenGLWidget* widget = glWidget()) widget->glWindow()->requestDraw();
}
