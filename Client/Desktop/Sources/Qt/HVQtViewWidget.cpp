/*
 * Adds layout and painting of the role to the shared input widget.
 */
#include "Client/Desktop/Sources/Qt/HVQtViewWidget.h"

#include "Client/Desktop/Sources/Qt/HVQtPeersDrawing.h"

bool HVQtViewWidget::event(QEvent* event)
{
    // The role's subtree is laid out before the base class handles the request.
    if (event->type() == QEvent::LayoutRequest) view_->layoutSubtreeIfNeeded();
    return HVQtInputWidget<QWidget>::event(event);
}

void HVQtViewWidget::paintEvent(QPaintEvent* event) { HVQtPeersDrawView(this, view_, event->rect()); }

HVQtViewWidget::HVQtViewWidget(HVView* view) : HVQtInputWidget<QWidget>(view), view_(view), dropTarget_(view)
{
    // Strong focus takes both Tab and clicks; the view is asked only once, here.
    if (view->acceptsFirstResponder()) setFocusPolicy(Qt::StrongFocus);
}
