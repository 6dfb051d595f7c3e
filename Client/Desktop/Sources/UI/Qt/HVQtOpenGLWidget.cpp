/*
 * Passes Qt's callbacks for one OpenGL widget on to its view. The constructor fixes the format
 * before Qt makes the context, initializeGL then announces that context, and paintGL has the view
 * draw. The flag set by requestPaint lets paintGL tell a paint the view asked for from one Qt
 * began, which first invalidates the target.
 */
#include "Client/Desktop/Sources/UI/Qt/HVQtOpenGLWidget.h"

#include "Client/Desktop/Sources/UI/HVOpenGLView.h"

#include <QEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace {

QSurfaceFormat formatOf(const YGLHostPixelFormat& pixelFormat)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // The division drops the remainder: 24 colour bits give 8 per channel, 16 give 5.
    int channel = pixelFormat.colorSize / 3;
    format.setRedBufferSize(channel);
    format.setGreenBufferSize(channel);
    format.setBlueBufferSize(channel);
    format.setAlphaBufferSize(pixelFormat.alphaSize);
    format.setDepthBufferSize(pixelFormat.depthSize);
    format.setStencilBufferSize(pixelFormat.depthSize ? 8 : 0);
    format.setSwapBehavior(pixelFormat.doubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(1);
    return format;
}

} // namespace

HVQtOpenGLWidget::HVQtOpenGLWidget(HVOpenGLView* view)
    : HVQtInputWidget<QOpenGLWidget>(view), view_(view), dropTarget_(view)
{
    // Qt reads the format when it makes the context, so it has to be set before the widget is
    // first shown.
    setFormat(formatOf(view->pixelFormat()));
    // The picture stays in the frame buffer from one paint to the next.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] { view_->userFrameSwapped(); });
}

HVQtOpenGLWidget::~HVQtOpenGLWidget()
{
    // The context is null if Qt never initialized the widget.
    if (QOpenGLContext* made = context()) disconnect(made, nullptr, this, nullptr);
}

void HVQtOpenGLWidget::initializeGL()
{
    // Qt makes a new context when the widget moves to another window; the old one goes first,
    // current while this runs.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { view_->userContextLost(); });
    view_->userContextReady();
    view_->userTargetInvalidated();
}

void HVQtOpenGLWidget::requestPaint()
{
    paintRequested_ = true;
    update();
}

void HVQtOpenGLWidget::paintGL()
{
    if (!paintRequested_) view_->userTargetInvalidated();
    // Cleared before the view draws, so a request made during the drawing still counts for the
    // next paint.
    paintRequested_ = false;
    painting_ = true;
    view_->userDraw();
    painting_ = false;
}

void HVQtOpenGLWidget::resizeGL(int, int) { view_->userTargetInvalidated(); }

bool HVQtOpenGLWidget::event(QEvent* event)
{
    bool handled = HVQtInputWidget<QOpenGLWidget>::event(event);
    if (event->type() == QEvent::ScreenChangeInternal) view_->userBackingChanged();
    if (event->type() == QEvent::LayoutRequest) view_->layoutSubtreeIfNeeded();
    return handled;
}
