/*
 * Passes a widget's drag events to its view, each wrapped in an HVDraggingInfo over the shared
 * drag pasteboard. enter() fills that pasteboard and stores the mask and source that the later
 * calls reuse, so it has to come first. The view's latest answer stays in operation_, from which
 * drop() takes the action it reports to Qt.
 */
#include "Client/Desktop/Sources/Qt/HVQtDropTarget.h"

#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtDragData.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace {

// Qt measures y down from the top, the view up from the bottom: in a widget 200 high, y 30 becomes
// 170.
YPoint windowPoint(HVView* view, QWidget* widget, const QPointF& position)
{
    return view->convertPointToWindow(YPoint{position.x(), widget->height() - position.y()});
}

// The view of a drag that a view of this application started, null for another application's.
HVView* sourceView(QObject* source)
{
    // The cast also gives null for a null source or a widget of another class.
    auto* widget = dynamic_cast<HVQtViewWidget*>(source);
    return widget ? widget->view() : nullptr;
}

void answer(QDragMoveEvent* event, uint64_t operation)
{
    event->setDropAction(HVQtDragData::actionFor(operation));
    // Ignored moves keep the view the drag's target but show no drop there.
    event->setAccepted(operation != kHVDragOperationNone);
}

} // namespace

void HVQtDropTarget::enter(QWidget* widget, QDragEnterEvent* event)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (!pasteboard) return event->ignore();
    // The pasteboard has to take the data before its types are compared with those the view
    // accepts.
    pasteboard->takeDrop(HVQtDragData::flavorsOf(event->mimeData()));
    if (!view_->acceptsDraggedTypes(pasteboard->types().get())) return event->ignore();
    mask_ = HVQtDragData::operationsFor(event->possibleActions());
    source_ = sourceView(event->source());
    HVDraggingInfo info(pasteboard.get(), windowPoint(view_, widget, event->position()), mask_, source_);
    operation_ = view_->userDragEntered(info);
    event->setDropAction(HVQtDragData::actionFor(operation_));
    // Accepted even without an operation, so that the moves keep coming here and may find one.
    event->accept();
}

void HVQtDropTarget::move(QWidget* widget, QDragMoveEvent* event)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (!pasteboard) return event->ignore();
    HVDraggingInfo info(pasteboard.get(), windowPoint(view_, widget, event->position()), mask_, source_);
    operation_ = view_->userDragMoved(info);
    answer(event, operation_);
}

void HVQtDropTarget::leave()
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (!pasteboard) return;
    // A leave event carries no position, so the view gets the zero point and should not read a
    // place from it.
    view_->userDragExited(HVDraggingInfo(pasteboard.get(), YPoint{}, mask_, source_));
    operation_ = kHVDragOperationNone;
}

void HVQtDropTarget::drop(QWidget* widget, QDropEvent* event)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (!pasteboard) return event->ignore();
    HVDraggingInfo info(pasteboard.get(), windowPoint(view_, widget, event->position()), mask_, source_);
    // The last answer is copied out because operation_ is cleared before the view runs, whether or
    // not it then takes the drop.
    uint64_t operation = operation_;
    operation_ = kHVDragOperationNone;
    if (!view_->userDropped(info)) return event->ignore();
    event->setDropAction(HVQtDragData::actionFor(operation));
    event->accept();
}
