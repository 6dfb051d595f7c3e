#pragma once
// The view role: a rectangle in its superview's points (AppKit's bottom-left origin), subviews
// drawn above it in order, hidden state, a tag and an identifier, drawing through HVGraphics and
// the mouse events in AppKit's terms. Its toolkit half is a peer made by the current back end on
// first need; subclasses that are toolkit controls make their own kind of peer.

#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingSource.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YString.h"

#include <memory>
#include <vector>

class HVUIWindow;

enum : int64_t { kHVBackgroundStyleNormal = 0, kHVBackgroundStyleEmphasized = 1 };

class HVView : public HVResponder {
    Y_DECLARE_CLASS_NAME()
public:
    HVView() = default;
    explicit HVView(YRect frame) : frame_(frame) {}
    ~HVView() override;
    void* cast(YClassName name) const override;

    YRect frame() const { return frame_; }
    YRect bounds() const { return YRect{0, 0, frame_.width, frame_.height}; }
    void setFrame(YRect frame);
    void setFrameSize(YSize size) { setFrame(YRect{frame_.x, frame_.y, size.width, size.height}); }
    void setFrameOrigin(YPoint origin) { setFrame(YRect{origin.x, origin.y, frame_.width, frame_.height}); }

    HVView* superview() const { return superview_; }
    const std::vector<YSmartPtr<HVView>>& subviews() const { return subviews_; }
    void addSubview(HVView* view);
    void removeFromSuperview();
    bool isDescendantOf(const HVView* view) const;
    // The window of the view's top ancestor.
    HVUIWindow* window() const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    YString* identifier() const { return identifier_.get(); }
    void setIdentifier(const YString* identifier);
    void setToolTip(const YString* text);

    // The natural size of a control (its text, its image); -1 for a direction without one.
    virtual YSize intrinsicContentSize() const { return YSize{-1, -1}; }

    void setNeedsDisplay();
    bool needsLayout() const { return needsLayout_; }
    // Marks the view for one layout pass (layout runs once however often this is asked).
    void setNeedsLayout();
    // Runs the pending layout passes of this view and its subviews, parents first.
    void layoutSubtreeIfNeeded();
    // Places the subviews; the default does nothing.
    virtual void layout() {}

    // Draws the view's own content; the toolkit control under a control view has drawn already.
    virtual void drawRect(HVGraphics& graphics, YRect dirtyRect);

    // Mouse and scroll events in window points; the defaults pass them to the next responder
    // when it is a view.
    virtual void mouseDown(const HVEvent& event);
    virtual void mouseDragged(const HVEvent& event);
    virtual void mouseUp(const HVEvent& event);
    // Moves without a button; they reach only views that track them.
    virtual void mouseMoved(const HVEvent& event) { (void)event; }
    virtual bool tracksMouseMoved() const { return false; }
    virtual void mouseEntered(const HVEvent& event) { (void)event; }
    virtual void mouseExited(const HVEvent& event) { (void)event; }
    virtual void rightMouseDown(const HVEvent& event);
    virtual void rightMouseUp(const HVEvent& event) { (void)event; }
    virtual void rightMouseDragged(const HVEvent& event) { (void)event; }
    virtual void otherMouseDown(const HVEvent& event) { (void)event; }
    virtual void otherMouseUp(const HVEvent& event) { (void)event; }
    virtual void otherMouseDragged(const HVEvent& event) { (void)event; }
    // Trackpad gestures.
    virtual void magnifyWithEvent(const HVEvent& event) { (void)event; }
    virtual void rotateWithEvent(const HVEvent& event) { (void)event; }
    virtual void swipeWithEvent(const HVEvent& event) { (void)event; }
    virtual void smartMagnifyWithEvent(const HVEvent& event) { (void)event; }
    virtual void quickLookWithEvent(const HVEvent& event) { (void)event; }
    virtual void keyDown(const HVEvent& event);
    virtual void keyUp(const HVEvent& event) { (void)event; }
    // A modifier key went down or up (type 12, the flags after the change).
    virtual void flagsChanged(const HVEvent& event);
    virtual void scrollWheel(const HVEvent& event);
    // Views that take key events when clicked or made first responder (tables, ...).
    virtual bool acceptsFirstResponder() const { return false; }
    // Whether Tab may give the view the keyboard: a view of the window's key view loop, whatever
    // its state now (the loop leaves out what is hidden or disabled). Views that take the first
    // responder, and the controls the toolkit lets the keyboard reach.
    virtual bool canBecomeKeyView() const { return acceptsFirstResponder(); }

    // The background a table row gives its cell views: normal, or the emphasised (dark) one of
    // a selected row. The view keeps it and passes it to its subviews.
    int64_t backgroundStyle() const { return backgroundStyle_; }
    virtual void setBackgroundStyle(int64_t style);
    // Hands an event of the toolkit to the handler of its type.
    void dispatchEvent(const HVEvent& event);
    // A point of the window in this view's points, and back.
    YPoint convertPointFromWindow(YPoint point) const;
    YPoint convertPointToWindow(YPoint point) const;

    HVResponder* nextResponder() const override;

    // The deepest visible view under a point of the superview's points (this one when no subview
    // is), null when the point is outside.
    virtual HVView* hitTest(YPoint pointInSuperview);
    YPoint pointFromSuperview(YPoint point) const;

    // Cursor rectangles: rebuilt from scratch by resetCursorRects whenever the window asks
    // (HVUIWindow::invalidateCursorRectsForView) and after each layout pass of the view.
    virtual void resetCursorRects() {}
    void addCursorRect(YRect rect, HVCursor* cursor);
    void discardCursorRects();
    const std::vector<HVCursorRect>& cursorRects() const { return cursorRects_; }
    void rebuildCursorRects();
    // The cursor of the deepest cursor rectangle under a point of the superview's points (the
    // last added wins within a view); null when none holds the point.
    HVCursor* cursorAt(YPoint pointInSuperview);

    // Drag destination: a view registered for types hears drags whose pasteboard holds one of
    // them (the deepest such view under the pointer). draggingUpdated answers what entered did
    // unless overridden; prepare, perform and conclude follow a drop with an operation.
    void registerForDraggedTypes(const YArray* types);
    void unregisterDraggedTypes();
    const YArray* registeredDraggedTypes() const { return draggedTypes_.get(); }
    // True when one of the types is registered.
    bool acceptsDraggedTypes(const YArray* types) const;
    // The deepest view under a point of the superview's points registered for one of the types.
    HVView* dragDestinationAt(YPoint pointInSuperview, const YArray* types);
    virtual uint64_t draggingEntered(const HVDraggingInfo& info);
    virtual uint64_t draggingUpdated(const HVDraggingInfo& info);
    virtual void draggingExited(const HVDraggingInfo& info) { (void)info; }
    virtual bool prepareForDragOperation(const HVDraggingInfo& info);
    virtual bool performDragOperation(const HVDraggingInfo& info);
    virtual void concludeDragOperation(const HVDraggingInfo& info) { (void)info; }
    // What the toolkit calls: the operation shown, limited to what the source allows.
    uint64_t userDragEntered(const HVDraggingInfo& info);
    uint64_t userDragMoved(const HVDraggingInfo& info);
    void userDragExited(const HVDraggingInfo& info);
    // The drop: true when the view carried it out.
    bool userDropped(const HVDraggingInfo& info);

    // Drag source: drags what the drag pasteboard holds now (written just before), usually from
    // mouseDragged, showing the image under the pointer (null: the toolkit's own picture); the
    // source hears the end. False when no drag could start (an empty pasteboard is dragged only
    // with an image).
    bool beginDraggingSession(HVDraggingSource* source, const HVImage* image = nullptr);
    // Drags files that the source puts where the drop says (HVPromisedFiles), named for the
    // drop target after `suggestedName`, under the image; the source hears the end.
    bool beginPromisedFilesDrag(HVDraggingSource* source, const YString* suggestedName, const HVImage* image);
    HVDraggingSource* draggingSource() const { return dragSource_; }
    // The toolkit's report of the end of the view's drag.
    void userDragEnded(uint64_t operation);

    // The peer, made on first need.
    HVViewPeer* peer();
    bool hasPeer() const { return peer_ != nullptr; }

protected:
    // The back end's peer for this kind of view; controls make theirs.
    virtual std::unique_ptr<HVViewPeer> makePeer();
    // Passes the control's own state on to a new peer.
    virtual void configurePeer() {}
    // The frame in the toolkit's top-left terms within the superview.
    YRect toolkitFrame() const;

private:
    friend class HVUIWindow;
    void placeSubviewPeers();

    YRect frame_;
    HVView* superview_ = nullptr;
    HVUIWindow* window_ = nullptr; // set on a window's content view
    std::vector<YSmartPtr<HVView>> subviews_;
    bool hidden_ = false;
    bool needsLayout_ = false;
    int64_t tag_ = 0;
    int64_t backgroundStyle_ = kHVBackgroundStyleNormal;
    YSmartPtr<YString> identifier_;
    YSmartPtr<YString> toolTip_;
    std::unique_ptr<HVViewPeer> peer_;
    std::vector<HVCursorRect> cursorRects_;
    YSmartPtr<YArray> draggedTypes_;
    uint64_t dragOperation_ = 0; // what the last enter or update answered
    HVDraggingSource* dragSource_ = nullptr;
    YSmartPtr<HVPromisedFiles> promisedFiles_;
};
