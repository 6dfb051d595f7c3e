#include "Client/Desktop/Sources/Qt/HVQtOpenGLWidget.h"

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Qt/HVQtOpenGLWindow.h"

#include <QCoreApplication>
#include <QEvent>

HVQtOpenGLWidget::HVQtOpenGLWidget(HVOpenGLView* view)
    : HVQtInputWidget<QWidget>(view), view_(view), dropTarget_(view),
      window_(new HVQtOpenGLWindow(view, view->pixelFormat()))
{
    // A widget made native elsewhere in the window (the toolbar over a full-screen view) would
    // by default make its siblings native too, and a sibling of the view's ancestors made
    // native then lies over the view's window, which stays a child of the top-level window.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // The container owns the window from here on.
    container_ = QWidget::createWindowContainer(window_, this);
    container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(rect());
}

HVQtOpenGLWidget::~HVQtOpenGLWidget() { window_->detachView(); }

void HVQtOpenGLWidget::resizeEvent(QResizeEvent*) { container_->setGeometry(rect()); }

bool HVQtOpenGLWidget::event(QEvent* event)
{
    bool handled = HVQtInputWidget<QWidget>::event(event);
    if (event->type() == QEvent::LayoutRequest) view_->layoutSubtreeIfNeeded();
    return handled;
}
