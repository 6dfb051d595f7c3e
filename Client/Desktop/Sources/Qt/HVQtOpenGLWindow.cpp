#include "Client/Desktop/Sources/Qt/HVQtOpenGLWindow.h"

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLXSubBufferCopy.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QSurfaceFormat>

#include <cmath>

namespace {

QSurfaceFormat formatOf(const YGLHostPixelFormat& pixelFormat)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    int channel = pixelFormat.colorSize / 3;
    format.setRedBufferSize(channel);
    format.setGreenBufferSize(channel);
    format.setBlueBufferSize(channel);
    // The window is opaque on the screen, whatever the scene leaves in the alpha channel.
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(pixelFormat.depthSize);
    format.setStencilBufferSize(pixelFormat.depthSize ? 8 : 0);
    format.setSwapBehavior(pixelFormat.doubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    format.setSwapInterval(1);
    return format;
}

// The X display under Qt, where Qt draws through GLX; null elsewhere.
void* glxDisplay(QOpenGLContext* context)
{
    if (!context->nativeInterface<QNativeInterface::QGLXContext>()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

HVQtOpenGLWindow::HVQtOpenGLWindow(HVOpenGLView* view, const YGLHostPixelFormat& pixelFormat) : view_(view)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(formatOf(pixelFormat));
    setFlags(Qt::Widget | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    connect(this, &QWindow::screenChanged, this, [this] {
        if (view_) view_->userBackingChanged();
    });
}

HVQtOpenGLWindow::~HVQtOpenGLWindow()
{
    view_ = nullptr;
    if (context_ && context_->makeCurrent(this)) context_->doneCurrent();
    context_.reset();
}

YIntSize HVQtOpenGLWindow::pixelSize() const
{
    const double ratio = devicePixelRatio();
    return {int64_t(std::lround(width() * ratio)), int64_t(std::lround(height() * ratio))};
}

bool HVQtOpenGLWindow::makeContext()
{
    if (context_) return true;
    auto made = std::make_unique<QOpenGLContext>();
    made->setFormat(requestedFormat());
    if (!made->create()) return false;
    context_ = std::move(made);
    copiesSubBuffer_ = YGLXSubBufferCopy::isAvailable(glxDisplay(context_.get()));
    if (view_) view_->userContextReady();
    return true;
}

bool HVQtOpenGLWindow::makeCurrent()
{
    if (!context_ || !context_->makeCurrent(this)) return false;
    // A software renderer that is only ever asked for copies never learns of a new size of the
    // window: a swap makes it look at the window again before anything is drawn at that size.
    if (sizeChanged_ && isExposed()) {
        sizeChanged_ = false;
        context_->swapBuffers(this);
    }
    return true;
}

void HVQtOpenGLWindow::present(const YIntRect* area)
{
    if (!context_ || !makeCurrent()) return;
    const YIntSize size = pixelSize();
    if (copiesSubBuffer_) {
        const YIntRect whole{0, 0, size.width, size.height};
        YGLXSubBufferCopy::copy(glxDisplay(context_.get()), uint64_t(winId()), area ? *area : whole, size);
        if (!area) {
            backBufferWhole_ = true;
            shownSize_ = size;
        }
    } else {
        context_->swapBuffers(this);
    }
    if (view_) view_->userFrameSwapped();
}

void HVQtOpenGLWindow::invalidateAndDraw()
{
    backBufferWhole_ = false;
    if (!view_) return;
    view_->userTargetInvalidated();
    view_->userDraw();
}

void HVQtOpenGLWindow::exposeEvent(QExposeEvent*)
{
    if (!isExposed() || !makeContext()) return;
    // What the window system lost of the window is still in the back buffer.
    if (copiesSubBuffer_ && backBufferWhole_ && shownSize_ == pixelSize()) return present(nullptr);
    invalidateAndDraw();
}

void HVQtOpenGLWindow::resizeEvent(QResizeEvent*)
{
    // A new size is a new back buffer, of unknown pixels; the expose that follows draws it.
    backBufferWhole_ = false;
    sizeChanged_ = copiesSubBuffer_;
    if (view_ && context_) view_->userTargetInvalidated();
}

bool HVQtOpenGLWindow::event(QEvent* event)
{
    // The context comes with the window's surface, before the window shows: the views build
    // their scenes on it when their window shows, as they would on a widget's.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        const bool handled = QWindow::event(event);
        makeContext();
        return handled;
    }
    if (event->type() == QEvent::UpdateRequest) {
        if (isExposed() && makeContext()) invalidateAndDraw();
        return true;
    }
    return QWindow::event(event);
}
