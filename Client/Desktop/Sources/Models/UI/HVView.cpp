/*
 * Keeps a tree of views, measured from the bottom left, in step with toolkit peers that are made
 * on demand. Changes are stored in the view and passed to its peer if there is one; peer() replays
 * the stored state when it makes one. Layout requests raise a flag that layoutSubtreeIfNeeded
 * clears from the parent down. Events are sent to a handler by type, and the base handlers shown
 * here pass them up the responder chain. Drags over a view run through the userDrag methods, which
 * remember the operation agreed on until the drop or the exit.
 */
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <algorithm>

const YClassName HVView::kClassName = "HVView";

HVView::~HVView()
{
    // The promise may be asked for files after the drag and can outlive the view, so it is cut off
    // here.
    if (promisedFiles_) promisedFiles_->detach();
    // Subviews held elsewhere survive their parent, and their plain pointer to it must not dangle.
    for (const YSmartPtr<HVView>& view : subviews_) view->superview_ = nullptr;
}

void* HVView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVViewPeer* HVView::peer()
{
    // Making the peer also makes those of the whole subtree, as each subview's peer() is called in
    // turn. Later calls return the same peer.
    if (!peer_) {
        peer_ = makePeer();
        peer_->setGeometry(toolkitFrame());
        peer_->setHidden(hidden_);
        if (toolTip_) peer_->setToolTip(toolTip_.get());
        configurePeer();
        for (const YSmartPtr<HVView>& view : subviews_) peer_->addChild(view->peer());
        // Placed again inside their new parent: made apart, the toolkit may have moved them.
        placeSubviewPeers();
    }
    return peer_.get();
}

std::unique_ptr<HVViewPeer> HVView::makePeer() { return HVUIBackend::shared()->makeViewPeer(this); }

YRect HVView::toolkitFrame() const
{
    // Turns the bottom-left place into the toolkit's top-left one. In a parent 100 high, a view at
    // y 10 and 20 high gets 100 - 10 - 20 = 70; if the parent grows to 150 it gets 120. A view
    // without a parent comes out at y 0.
    double parentHeight = superview_ ? superview_->frame_.height : frame_.height + frame_.y;
    return YRect{frame_.x, parentHeight - frame_.y - frame_.height, frame_.width, frame_.height};
}

void HVView::setFrame(YRect frame)
{
    bool resized = frame.width != frame_.width || frame.height != frame_.height;
    frame_ = frame;
    if (peer_) peer_->setGeometry(toolkitFrame());
    // A move alone leaves the subviews where they are within this view, so only a new size needs
    // the rest.
    if (!resized) return;
    // The subviews keep their bottom-left places, which move in the toolkit's terms.
    placeSubviewPeers();
    setNeedsLayout();
}

void HVView::placeSubviewPeers()
{
    for (const YSmartPtr<HVView>& view : subviews_)
        if (view->peer_) view->peer_->setGeometry(view->toolkitFrame());
}

void HVView::addSubview(HVView* view)
{
    // Adding an ancestor would close the tree into a ring, and walks up the superviews such as
    // window() would not end.
    if (!view || view == this || isDescendantOf(view)) return;
    // The old parent's list may hold the last reference, which removeFromSuperview drops. Adding a
    // present subview again moves it to the end of the list, which hitTest asks first.
    YSmartPtr<HVView> keep(view);
    view->removeFromSuperview();
    subviews_.push_back(keep);
    view->superview_ = this;
    // Without a peer here nothing is made yet: peer() adds all subviews once it is called.
    if (peer_) {
        peer_->addChild(view->peer());
        view->peer_->setGeometry(view->toolkitFrame());
    }
    setNeedsLayout();
}

void HVView::removeFromSuperview()
{
    HVView* parent = superview_;
    if (!parent) return;
    // Erasing the list entry could otherwise destroy this view in the middle of its own method.
    YSmartPtr<HVView> keep(this);
    if (peer_) peer_->removeFromParent();
    superview_ = nullptr;
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const YSmartPtr<HVView>& v) { return v.get() == this; }),
               list.end());
    parent->setNeedsLayout();
}

// A view counts as its own descendant.
bool HVView::isDescendantOf(const HVView* view) const
{
    for (const HVView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

HVUIWindow* HVView::window() const
{
    const HVView* top = this;
    while (top->superview_) top = top->superview_;
    // The window is read from the topmost view alone, so a whole subtree changes windows with its
    // top.
    return top->window_;
}

void HVView::setHidden(bool hidden)
{
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    if (peer_) peer_->setHidden(hidden);
    // The parent lays out again, since its layout may depend on which subviews are shown.
    if (superview_) superview_->setNeedsLayout();
}

void HVView::setIdentifier(const YString* identifier)
{
    identifier_ = HVCopyStringOrNull(identifier);
}

void HVView::setToolTip(const YString* text)
{
    toolTip_ = HVCopyStringOrNull(text);
    if (peer_) peer_->setToolTip(toolTip_.get());
}

void HVView::setNeedsDisplay()
{
    if (peer_) peer_->setNeedsDisplay();
}

void HVView::setNeedsLayout()
{
    // Repeated requests reach the peer once, until a layout clears the flag.
    if (needsLayout_) return;
    needsLayout_ = true;
    if (peer_) peer_->setNeedsLayout();
}

void HVView::layoutSubtreeIfNeeded()
{
    if (needsLayout_) {
        // Cleared before layout() runs, so a request made during the layout is kept for the next
        // pass instead of being wiped out.
        needsLayout_ = false;
        layout();
        // The rectangles follow what the layout moved.
        rebuildCursorRects();
    }
    // A copy: a layout may add or remove subviews.
    std::vector<YSmartPtr<HVView>> views = subviews_;
    // Subviews come after their parent, so those it has just resized are laid out in the same
    // pass.
    for (const YSmartPtr<HVView>& view : views) view->layoutSubtreeIfNeeded();
}

void HVView::drawRect(HVGraphics&, YRect) {}

namespace {

// Gives null when the next responder is not a view, and the event then ends with the handler that
// asked.
HVView* nextView(const HVView* view) { return YCastPtr<HVView>(view->nextResponder()); }

} // namespace

void HVView::mouseDown(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->mouseDown(event);
}

void HVView::mouseDragged(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->mouseDragged(event);
}

void HVView::mouseUp(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->mouseUp(event);
}

void HVView::rightMouseDown(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->rightMouseDown(event);
}

void HVView::flagsChanged(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->flagsChanged(event);
}

void HVView::keyDown(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->keyDown(event);
}

void HVView::scrollWheel(const HVEvent& event)
{
    if (HVView* next = nextView(this)) next->scrollWheel(event);
}

void HVView::setBackgroundStyle(int64_t style)
{
    backgroundStyle_ = style;
    for (const YSmartPtr<HVView>& view : subviews_) view->setBackgroundStyle(style);
}

void HVView::dispatchEvent(const HVEvent& event)
{
    switch (event.type) {
    case kHVEventLeftMouseDown: mouseDown(event); break;
    case kHVEventLeftMouseDragged: mouseDragged(event); break;
    case kHVEventLeftMouseUp: mouseUp(event); break;
    case kHVEventMouseMoved: mouseMoved(event); break;
    case kHVEventRightMouseDown: rightMouseDown(event); break;
    case kHVEventRightMouseUp: rightMouseUp(event); break;
    case kHVEventRightMouseDragged: rightMouseDragged(event); break;
    case kHVEventOtherMouseDown: otherMouseDown(event); break;
    case kHVEventOtherMouseUp: otherMouseUp(event); break;
    case kHVEventOtherMouseDragged: otherMouseDragged(event); break;
    case kHVEventMagnify: magnifyWithEvent(event); break;
    case kHVEventRotate: rotateWithEvent(event); break;
    case kHVEventSwipe: swipeWithEvent(event); break;
    case kHVEventSmartMagnify: smartMagnifyWithEvent(event); break;
    case kHVEventQuickLook: quickLookWithEvent(event); break;
    case kHVEventKeyDown: keyDown(event); break;
    case kHVEventKeyUp: keyUp(event); break;
    case kHVEventFlagsChanged: flagsChanged(event); break;
    case kHVEventScrollWheel: scrollWheel(event); break;
    default: break;
    }
}

// Subtracts each frame's origin up to, but not including, the topmost view, whose points are the
// window's. For a view at (10, 20) inside one at (5, 5) in the content view, window point (50, 60)
// becomes (35, 35).
YPoint HVView::convertPointFromWindow(YPoint point) const
{
    for (const HVView* v = this; v; v = v->superview_) {
        if (!v->superview_) break;
        point.x -= v->frame_.x;
        point.y -= v->frame_.y;
    }
    return point;
}

YPoint HVView::convertPointToWindow(YPoint point) const
{
    for (const HVView* v = this; v && v->superview_; v = v->superview_) {
        point.x += v->frame_.x;
        point.y += v->frame_.y;
    }
    return point;
}

YPoint HVView::pointFromSuperview(YPoint point) const
{
    // The content view's frame is in the window's points, where it lies at the origin.
    if (!superview_) return point;
    return YPoint{point.x - frame_.x, point.y - frame_.y};
}

// Takes a point in the superview's terms and finds the deepest visible view there. Parts of a
// subview that reach outside this view's bounds are not hit.
HVView* HVView::hitTest(YPoint point)
{
    if (hidden_) return nullptr;
    YPoint local = pointFromSuperview(point);
    if (!YPointInRect(local, bounds())) return nullptr;
    // Backwards, so the subview added last, lying on top, is asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (HVView* hit = (*it)->hitTest(local)) return hit;
    return this;
}

void HVView::addCursorRect(YRect rect, HVCursor* cursor)
{
    if (!cursor || rect.width <= 0 || rect.height <= 0) return;
    cursorRects_.push_back(HVCursorRect{rect, YSmartPtr<HVCursor>(cursor)});
}

void HVView::discardCursorRects() { cursorRects_.clear(); }

// Old rectangles are dropped first; otherwise each layout would add the same ones again.
void HVView::rebuildCursorRects()
{
    discardCursorRects();
    resetCursorRects();
}

HVCursor* HVView::cursorAt(YPoint point)
{
    if (hidden_) return nullptr;
    YPoint local = pointFromSuperview(point);
    if (!YPointInRect(local, bounds())) return nullptr;
    // Subviews go before this view's own rectangles. One that has no cursor at the point returns
    // null, and the search goes on to what lies beneath.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (HVCursor* cursor = (*it)->cursorAt(local)) return cursor;
    // Where rectangles overlap, the one added last wins.
    for (auto it = cursorRects_.rbegin(); it != cursorRects_.rend(); ++it)
        if (YPointInRect(local, it->rect)) return it->cursor.get();
    return nullptr;
}

HVResponder* HVView::nextResponder() const
{
    if (superview_) return superview_;
    return window_;
}

void HVView::registerForDraggedTypes(const YArray* types)
{
    draggedTypes_ = types ? YArray::arrayWithArray(types) : YArray::array();
    // Makes the peer if there is none yet, whereas unregistering leaves a view without a peer as
    // it is. A null or empty list turns drops off.
    peer()->setAcceptsDrops(draggedTypes_->count() > 0);
}

void HVView::unregisterDraggedTypes()
{
    draggedTypes_ = nullptr;
    if (hasPeer()) peer()->setAcceptsDrops(false);
}

bool HVView::acceptsDraggedTypes(const YArray* types) const
{
    if (!draggedTypes_ || !types) return false;
    // One type in common is enough.
    for (uint64_t i = 0; i < types->count(); ++i)
        for (uint64_t j = 0; j < draggedTypes_->count(); ++j)
            if (YObject::equalObjects(types->objectAtIndex(i), draggedTypes_->objectAtIndex(j))) return true;
    return false;
}

HVView* HVView::dragDestinationAt(YPoint pointInSuperview, const YArray* types)
{
    // Climbs from the deepest view hit, so a subview that takes none of the types leaves the drag
    // to its parents. The walk ends with this view, even if it has a superview.
    for (HVView* view = hitTest(pointInSuperview); view; view = view == this ? nullptr : view->superview())
        if (view->acceptsDraggedTypes(types)) return view;
    return nullptr;
}

uint64_t HVView::draggingEntered(const HVDraggingInfo& info)
{
    (void)info;
    return kHVDragOperationNone;
}

uint64_t HVView::draggingUpdated(const HVDraggingInfo& info)
{
    (void)info;
    // Repeats the last answer, so a view that overrides just draggingEntered keeps its operation
    // while the drag moves.
    return dragOperation_;
}

bool HVView::prepareForDragOperation(const HVDraggingInfo& info)
{
    (void)info;
    return true;
}

bool HVView::performDragOperation(const HVDraggingInfo& info)
{
    (void)info;
    return false;
}

uint64_t HVView::userDragEntered(const HVDraggingInfo& info)
{
    // Cleared first so that nothing of an earlier drag shows while draggingEntered runs.
    dragOperation_ = 0;
    // Only operations that both sides allow remain: an answer of 3 against a source mask of 1
    // gives 1. With no bit in common the result is 0, and userDropped will refuse the drop.
    dragOperation_ = draggingEntered(info) & info.draggingSourceOperationMask();
    return dragOperation_;
}

uint64_t HVView::userDragMoved(const HVDraggingInfo& info)
{
    dragOperation_ = draggingUpdated(info) & info.draggingSourceOperationMask();
    return dragOperation_;
}

void HVView::userDragExited(const HVDraggingInfo& info)
{
    dragOperation_ = 0;
    draggingExited(info);
}

bool HVView::userDropped(const HVDraggingInfo& info)
{
    // A drop the view showed no operation for is no drop: it hears that the drag left.
    if (dragOperation_ == kHVDragOperationNone) {
        draggingExited(info);
        return false;
    }
    // Reset before the view's own methods run, so the next drag starts afresh whether they succeed
    // or not. concludeDragOperation is called only after both have agreed.
    dragOperation_ = 0;
    if (!prepareForDragOperation(info) || !performDragOperation(info)) return false;
    concludeDragOperation(info);
    return true;
}

bool HVView::beginDraggingSession(HVDraggingSource* source, const HVImage* image)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    // A drag of nothing but its image shows that there is nothing to take.
    if (!source || !pasteboard || (pasteboard->types()->count() == 0 && !image)) return false;
    dragSource_ = source;
    // The callback holds the view, so it is still there when the toolkit reports the end of the
    // drag.
    YSmartPtr<HVView> self(this);
    peer()->beginDrag(pasteboard.get(), image, source->draggingSourceOperationMask(true),
                      [self](uint64_t operation) { self->userDragEnded(operation); });
    return true;
}

bool HVView::beginPromisedFilesDrag(HVDraggingSource* source, const YString* suggestedName, const HVImage* image)
{
    if (!source || !suggestedName || suggestedName->length() == 0) return false;
    dragSource_ = source;
    YSmartPtr<HVView> self(this);
    // A drop target asks for the files after the drag has ended: the promise asks the source
    // until the next drag of promised files or the view's end.
    if (promisedFiles_) promisedFiles_->detach();
    // Replaces the former promise, which was detached above and so no longer asks its source.
    promisedFiles_ = YMake<HVPromisedFiles>(source, suggestedName);
    peer()->beginPromisedFilesDrag(promisedFiles_.get(), image, source->draggingSourceOperationMask(false),
                                   [self](uint64_t operation) { self->userDragEnded(operation); });
    return true;
}

void HVView::userDragEnded(uint64_t operation)
{
    HVDraggingSource* source = dragSource_;
    // Cleared before the source is told, so a new drag begun inside draggingEnded keeps its
    // source, and a second report of the same end does nothing.
    dragSource_ = nullptr;
    if (source) source->draggingEnded(operation);
}
