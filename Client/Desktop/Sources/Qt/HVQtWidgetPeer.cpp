#include "Client/Desktop/Sources/Qt/HVQtWidgetPeer.h"

#include "Client/Desktop/Sources/Qt/HVQtDragData.h"
#include "Client/Desktop/Sources/Qt/HVQtPeersDrawing.h"
#include "Client/Desktop/Sources/Qt/HVQtPromisedFilesData.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QCoreApplication>
#include <QDrag>
#include <QTimer>

HVQtWidgetPeer::~HVQtWidgetPeer()
{
    if (widget_) delete widget_.data();
}

void HVQtWidgetPeer::setGeometry(YRect rect)
{
    if (widget_) widget_->setGeometry(HVQtPeersRoundedRect(rect));
}

void HVQtWidgetPeer::setHidden(bool hidden)
{
    hidden_ = hidden;
    // A widget not placed yet would show as a window of its own, for a moment taking the
    // keyboard from the window it is made for: it shows once it is placed (addChild).
    if (widget_ && (hidden || widget_->parentWidget())) widget_->setVisible(!hidden);
}

void HVQtWidgetPeer::setNeedsDisplay()
{
    if (widget_) widget_->update();
}

void HVQtWidgetPeer::setNeedsLayout()
{
    // Qt merges the posted layout requests of a widget into one.
    if (widget_) QCoreApplication::postEvent(widget_, new QEvent(QEvent::LayoutRequest));
}

void HVQtWidgetPeer::addChild(HVViewPeer* child)
{
    auto* peer = dynamic_cast<HVQtWidgetPeer*>(child);
    if (!peer || !peer->widget_ || !widget_) return;
    peer->widget_->setParent(widget_);
    peer->widget_->setVisible(!peer->hidden_);
    peer->widget_->raise();
}

void HVQtWidgetPeer::removeFromParent()
{
    if (widget_) widget_->setParent(nullptr);
}

void HVQtWidgetPeer::setToolTip(const YString* text)
{
    if (widget_) widget_->setToolTip(qString(text));
}

void HVQtWidgetPeer::setEnabled(bool enabled)
{
    if (widget_) widget_->setEnabled(enabled);
}

void HVQtWidgetPeer::focus()
{
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void HVQtWidgetPeer::setAcceptsDrops(bool accepts)
{
    if (widget_) widget_->setAcceptDrops(accepts);
}

void HVQtWidgetPeer::beginDrag(HVDragPasteboard* pasteboard, const HVImage* image, uint64_t operationMask,
                               std::function<void(uint64_t)> ended)
{
    if (!widget_) return ended(kHVDragOperationNone);
    auto* drag = new QDrag(widget_);
    drag->setMimeData(HVQtDragData::mimeDataOf(pasteboard->flavors()));
    if (QPixmap pixmap = HVQtDragData::pixmapOf(image, widget_->devicePixelRatioF()); !pixmap.isNull()) {
        drag->setPixmap(pixmap);
        // The pointer holds the picture at its centre.
        drag->setHotSpot(QPoint(int(pixmap.width() / pixmap.devicePixelRatio() / 2),
                                int(pixmap.height() / pixmap.devicePixelRatio() / 2)));
    }
    Qt::DropActions actions = HVQtDragData::actionsFor(operationMask);
    // Qt deletes the drag once it is over.
    Qt::DropAction done = drag->exec(actions, HVQtDragData::actionFor(operationMask));
    ended(HVQtDragData::operationFor(done));
}

void HVQtWidgetPeer::beginPromisedFilesDrag(HVPromisedFiles* promise, const HVImage* image, uint64_t operationMask,
                                            std::function<void(uint64_t)> ended)
{
    if (!widget_ || !promise) return ended(kHVDragOperationNone);
    auto* drag = new QDrag(widget_);
    auto* data = new HVQtPromisedFilesData(promise);
    drag->setMimeData(data);
    if (QPixmap pixmap = HVQtDragData::pixmapOf(image, widget_->devicePixelRatioF()); !pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(int(pixmap.width() / pixmap.devicePixelRatio() / 2),
                                int(pixmap.height() / pixmap.devicePixelRatio() / 2)));
    }
    // The source window owns the drag's selection only once the drag runs: the name goes there
    // at the first turn of the drag's loop, before any target can have seen the drag.
    QPointer<HVQtPromisedFilesData> announced(data);
    QTimer::singleShot(0, drag, [announced] {
        if (announced) announced->announce();
    });
    // The target reads the name and asks for the files after the drop, when the drag's loop has
    // ended: the property goes with the data, which Qt keeps until the target has finished.
    Qt::DropAction done = drag->exec(HVQtDragData::actionsFor(operationMask), HVQtDragData::actionFor(operationMask));
    ended(HVQtDragData::operationFor(done));
}
