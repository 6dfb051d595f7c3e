#pragma once
// Drags over a view's widget, handed to its role: on entering, the drag pasteboard takes what the
// drag offers (within the reader's limit, the application's own payloads only when valid); a view
// registered for none of the types that remain lets the drag go on to its parent widget. The view
// then answers every move with an operation, and a drop it shows none for is refused.

#include <cstdint>

class HVView;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;

class HVQtDropTarget {
public:
    explicit HVQtDropTarget(HVView* view) : view_(view) {}

    void enter(QWidget* widget, QDragEnterEvent* event);
    void move(QWidget* widget, QDragMoveEvent* event);
    void leave();
    void drop(QWidget* widget, QDropEvent* event);

private:
    HVView* view_;
    uint64_t operation_ = 0;
    uint64_t mask_ = 0;
    HVView* source_ = nullptr;
};
