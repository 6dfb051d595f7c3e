/*
 * Plays the user on the fake toolkit: typing, keys, clicks, window moves by mouse, and drags.
 * Input goes in at the roles' own entry points, so filters, key handlers and actions run as they
 * would for a real user. Edits to a field meet in replaceText, and drags from outside and from the
 * program meet in playDrag. Mouse presses share one remembered view between mouseDown,
 * mouseDragged and mouseUp, so these have to be called in that order.
 */
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

namespace {

// The view the button went down on, until it comes up.
YSmartPtr<HVView>& pressedView()
{
    // A strong reference, so the view lives on until the release even if a handler takes it out of
    // its window. There is one for all windows.
    static YSmartPtr<HVView> view;
    return view;
}

void sendMouse(HVUIWindow* window, HVView* target, int32_t type, YPoint point)
{
    // The window hears of the move first, even when there is no target for the event itself.
    window->userMouseMoved(point);
    if (!target) return;
    HVEvent event;
    event.type = type;
    // A drag carries no click count; press and release count as one click.
    event.clickCount = type == kHVEventLeftMouseDragged ? 0 : 1;
    event.locationInWindow = point;
    target->dispatchEvent(event);
    // Handlers may have asked for a new layout; running it now lets the caller see the result at
    // once.
    if (window->contentView()) window->contentView()->layoutSubtreeIfNeeded();
}

bool visibleInWindow(HVView* view)
{
    // One hidden ancestor is enough to hide the view, so the walk goes up to the root.
    for (HVView* v = view; v; v = v->superview())
        if (v->isHidden()) return false;
    return true;
}

// The deepest visible view under a point of the view (its own points), the view itself when no
// subview is there.
HVView* viewAt(HVView* view, YPoint point)
{
    // hitTest wants the point in the superview's terms, so the view's origin is added: (5, 5) in a
    // view at (10, 20) is asked for as (15, 25).
    HVView* hit = view->hitTest(YPoint{point.x + view->frame().x, point.y + view->frame().y});
    return hit ? hit : view;
}

} // namespace

bool HVFakeUser::type(HVTextField* field, const std::string& text)
{
    // Typing appends to the end, and the filter sees the whole text: "c" typed after "ab" proposes
    // "abc". A field without a value counts as empty.
    std::string current = field->stringValue() ? field->stringValue()->UTF8String() : "";
    return replaceText(field, current + text);
}

bool HVFakeUser::replaceText(HVTextField* field, const std::string& text)
{
    if (!field->isEditable() || !field->isEnabled()) return false;
    YSmartPtr<YString> proposed = YString::stringWithUTF8String(text.c_str());
    // The filter may pass the text, change it or refuse it with null; a refusal leaves the field
    // untouched.
    YSmartPtr<YString> taken = field->filterProposedText(proposed.get());
    if (!taken) return false;
    // Called before field->peer() is used, whose result the next step follows without a check.
    HVFakeBackend::peerOf(field);
    // The toolkit's field shows what was taken, then tells the role.
    dynamic_cast<HVTextFieldPeer*>(field->peer())->setText(taken.get());
    field->userDidEdit(taken.get());
    // True means taken unchanged. A text the filter altered is shown and reported to the role, but
    // still answers false.
    return taken->isEqualToString(proposed.get());
}

bool HVFakeUser::command(HVTextField* field, std::string_view selector)
{
    // The field and its delegates come first; the defaults below apply to commands that nobody
    // took.
    if (field->doCommandBySelector(selector)) return true;
    // Tab and Shift+Tab that nobody took move the keyboard along the window's key view loop.
    if (selector == "insertTab:" || selector == "insertBacktab:") {
        HVUIWindow* owner = field->window();
        if (!owner) return false;
        selector == "insertTab:" ? owner->selectNextKeyView() : owner->selectPreviousKeyView();
        return true;
    }
    // The standard editing, with the insertion point at the end as typing leaves it.
    YString* text = field->stringValue();
    if (selector != "deleteBackward:" || !text || text->length() == 0) return false;
    // "Help" has length 4 and becomes "Hel". The shorter text goes through replaceText, so a field
    // that may not be edited refuses this too.
    YSmartPtr<YString> shorter = text->substringToIndex(text->length() - 1);
    return replaceText(field, shorter->UTF8String());
}

bool HVFakeUser::click(HVButton* button)
{
    // A button under a hidden view cannot be hit by a user, though performClick alone would not be
    // asked about that here.
    if (!visibleInWindow(button)) return false;
    return button->performClick();
}

void HVFakeUser::clickCloseBox(HVUIWindow* window) { window->userRequestedClose(); }

YSize HVFakeUser::resize(HVUIWindow* window, YSize proposed)
{
    // The window may change the proposed size; what it answers is what is applied and returned.
    YSize size = window->userWillResize(proposed);
    window->userDidResize(size);
    return size;
}

void HVFakeUser::pressKey(HVView* view, int32_t macKeyCode, uint32_t modifierFlags, int autoRepeats)
{
    // Keeps the view alive to the key up, since a handler may drop the last other reference to it.
    YSmartPtr<HVView> keep(view);
    HVEvent event;
    event.keyCode = macKeyCode;
    event.modifierFlags = modifierFlags;
    event.type = kHVEventKeyDown;
    view->dispatchEvent(event);
    event.isARepeat = true;
    // The same event is sent again, marked as a repeat. With autoRepeats 2 the view gets three key
    // downs and then one key up.
    for (int i = 0; i < autoRepeats; ++i) view->dispatchEvent(event);
    event.isARepeat = false;
    event.type = kHVEventKeyUp;
    view->dispatchEvent(event);
}

void HVFakeUser::click(HVView* view, YPoint point, uint32_t modifierFlags, int clickCount)
{
    YSmartPtr<HVView> keep(view);
    // Looked up once: all the clicks go to this view, even if the first one rearranges the tree.
    HVView* target = viewAt(view, point);
    YSmartPtr<HVView> keepTarget(target);
    HVEvent event;
    event.modifierFlags = modifierFlags;
    event.locationInWindow = view->convertPointToWindow(point);
    for (int click = 1; click <= clickCount; ++click) {
        // The count rises from click to click, so a double click is down 1, up 1, down 2, up 2.
        event.clickCount = click;
        event.type = kHVEventLeftMouseDown;
        target->dispatchEvent(event);
        event.type = kHVEventLeftMouseUp;
        target->dispatchEvent(event);
    }
}

void HVFakeUser::scroll(HVView* view, double deltaY)
{
    YSmartPtr<HVView> keep(view);
    // Aims at the middle, (100, 50) in a 200 x 100 view, and the deepest view there gets the
    // event.
    YPoint middle{view->frame().width / 2, view->frame().height / 2};
    HVView* target = viewAt(view, middle);
    HVEvent event;
    event.type = kHVEventScrollWheel;
    event.scrollingDeltaY = deltaY;
    event.locationInWindow = view->convertPointToWindow(middle);
    target->dispatchEvent(event);
}

void HVFakeUser::mouseMoved(HVUIWindow* window, YPoint point) { window->userMouseMoved(point); }

void HVFakeUser::mouseDown(HVUIWindow* window, YPoint point)
{
    pressedView() = window->contentView() ? window->contentView()->hitTest(point) : nullptr;
    sendMouse(window, pressedView().get(), kHVEventLeftMouseDown, point);
}

void HVFakeUser::mouseDragged(HVUIWindow* window, YPoint point)
{
    // Goes to the view that was pressed, wherever the pointer is now.
    sendMouse(window, pressedView().get(), kHVEventLeftMouseDragged, point);
}

void HVFakeUser::mouseUp(HVUIWindow* window, YPoint point)
{
    YSmartPtr<HVView> target = pressedView();
    // Forgotten before the event goes out; the local reference keeps the view alive through its
    // handler.
    pressedView() = nullptr;
    sendMouse(window, target.get(), kHVEventLeftMouseUp, point);
}

namespace {

// The drag as the toolkit plays it over one window.
uint64_t playDrag(HVUIWindow* window, const std::vector<YPoint>& path, const std::vector<HVDragPasteboard::Flavor>& flavors,
                  uint64_t mask, HVView* source)
{
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    HVView* content = window->contentView();
    if (!pasteboard || !content || path.empty()) return kHVDragOperationNone;
    // Filled before the types are read, because the types decide which views count as
    // destinations.
    pasteboard->takeDrop(flavors);
    YSmartPtr<YArray> types = pasteboard->types();
    YSmartPtr<HVView> over;
    uint64_t operation = kHVDragOperationNone;
    for (YPoint point : path) {
        HVDraggingInfo info(pasteboard.get(), point, mask, source);
        HVView* destination = content->dragDestinationAt(point, types.get());
        if (destination != over.get()) {
            // The old view is left before the new one is entered. A path over A, A, B makes A
            // entered, moved over and exited, then B entered; the point of entry brings no extra
            // move.
            if (over) over->userDragExited(info);
            over = destination;
            operation = over ? over->userDragEntered(info) : kHVDragOperationNone;
        } else if (over) {
            operation = over->userDragMoved(info);
        }
    }
    if (!over) return kHVDragOperationNone;
    HVDraggingInfo info(pasteboard.get(), path.back(), mask, source);
    // The result is the operation answered at the last point, or none if the view turns the drop
    // down.
    return over->userDropped(info) ? operation : kHVDragOperationNone;
}

} // namespace

uint64_t HVFakeUser::dropFromOutside(HVUIWindow* window, const std::vector<YPoint>& path,
                                     const std::vector<HVDragPasteboard::Flavor>& flavors, uint64_t operationMask)
{
    // No source view: the drag did not start in this program.
    return playDrag(window, path, flavors, operationMask, nullptr);
}

uint64_t HVFakeUser::finishDrag(HVUIWindow* window, const std::vector<YPoint>& path)
{
    auto* backend = YCastPtr<HVFakeBackend>(HVUIBackend::shared());
    HVFakeDrag* pending = backend ? backend->pendingDrag() : nullptr;
    if (!pending) return kHVDragOperationNone;
    // Copied first, because the pending drag belongs to the backend and endDrag clears it, while
    // its flavors and callback are still needed.
    HVFakeDrag drag = *pending;
    backend->endDrag();
    uint64_t operation = playDrag(window, path, drag.flavors, drag.operationMask, drag.source);
    // The source hears the outcome even when nothing took the drop.
    if (drag.ended) drag.ended(operation);
    return operation;
}
