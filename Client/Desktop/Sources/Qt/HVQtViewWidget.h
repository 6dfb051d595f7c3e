#pragma once
// The widget of a plain view peer: it paints through the view's drawRect, hands its input to the
// view in AppKit's terms and takes drops for it.

#include "Client/Desktop/Sources/Qt/HVQtDropTarget.h"
#include "Client/Desktop/Sources/Qt/HVQtInputWidget.h"

#include <QWidget>

class HVView;

// The widget shared by every view peer: paints the view's content over what the widget drew.
class HVQtViewWidget : public HVQtInputWidget<QWidget> {
public:
    explicit HVQtViewWidget(HVView* view);
    HVView* view() const { return view_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override { dropTarget_.enter(this, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dropTarget_.move(this, event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { dropTarget_.leave(); }
    void dropEvent(QDropEvent* event) override { dropTarget_.drop(this, event); }

private:
    HVView* view_;
    HVQtDropTarget dropTarget_;
};
