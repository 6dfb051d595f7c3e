// The renderer view's input: pointer events through the viewer scene and back as framebuffer
// points with the button mask, the wheel and trackpad gestures straight to the session, and the
// hidden text field that turns typing into text, a few editing keys and, while a recording
// plays, player actions. The server connection applies its own rules (state, focus, observe
// mode) to all of it. No line here names a typed key.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"

#include <algorithm>

namespace {

const char* const kHVViewerRendererViewOpenGLInputTag = "ViewerOpenGLView";

// X keysyms for the two keys that reach this view as changes in the hidden field's text rather
// than as commands, so controlTextDidChange sends them itself.
constexpr uint16_t kHVViewerInputBackSpace = 0xFF08;
constexpr uint16_t kHVViewerInputSpace = 0x20;

// The keys whose release keyUp sends (their presses come from the text field's commands).
constexpr int32_t kHVViewerInputReleasedKeys[] = {36, 48, 53, 123, 124, 125, 126};

// One row per text-field command. The selector must match exactly, a null log keeps the row
// silent, and the keysym and playback action decide what controlTextViewDoCommandBySelector does.
struct HVViewerInputCommand {
    const char* selector;
    const char* log;
    uint16_t keysym;       // 0: nothing is sent
    const char* playback;  // the player action while a recording plays, or null for the key
};

// Modifiers turn one arrow key into word, paragraph or selection commands, so several selectors
// share a keysym: moveWordLeft: and moveLeft: both send 0xFF51. The last two rows swallow their
// commands. The standard key bindings pair moveBackward: with moveToBeginningOfParagraph: for a
// single press, and sending for both would double the key.
constexpr HVViewerInputCommand kHVViewerInputCommands[] = {
    {"cancelOperation:", "command: cancelOperation.", 0xFF1B, nullptr},
    {"insertNewline:", "command: insertNewline.", 0xFF0D, nullptr},
    {"moveLeft:", "command: moveLeft.", 0xFF51, "speedDown"},
    {"moveLeftAndModifySelection:", "command: moveLeft.", 0xFF51, "speedDown"},
    {"moveWordLeft:", "command: moveLeft.", 0xFF51, "speedDown"},
    {"moveWordLeftAndModifySelection:", "command: moveLeft.", 0xFF51, "speedDown"},
    {"moveToLeftEndOfLineAndModifySelection:", "command: moveLeft.", 0xFF51, "speedDown"},
    {"moveRight:", "command: moveRight.", 0xFF53, "speedUp"},
    {"moveRightAndModifySelection:", "command: moveRight.", 0xFF53, "speedUp"},
    {"moveWordRight:", "command: moveRight.", 0xFF53, "speedUp"},
    {"moveWordRightAndModifySelection:", "command: moveRight.", 0xFF53, "speedUp"},
    {"moveToRightEndOfLineAndModifySelection:", "command: moveRight.", 0xFF53, "speedUp"},
    {"moveUp:", "command: moveUp.", 0xFF52, "volumeUp"},
    {"moveUpAndModifySelection:", "command: moveUp.", 0xFF52, "volumeUp"},
    {"moveToBeginningOfParagraph:", "command: moveUp.", 0xFF52, "volumeUp"},
    {"moveParagraphBackwardAndModifySelection:", "command: moveUp.", 0xFF52, "volumeUp"},
    {"moveDown:", "command: moveDown.", 0xFF54, "volumeDown"},
    {"moveDownAndModifySelection:", "command: moveDown.", 0xFF54, "volumeDown"},
    {"moveToEndOfParagraph:", "command: moveDown.", 0xFF54, "volumeDown"},
    {"moveParagraphForwardAndModifySelection:", "command: moveDown.", 0xFF54, "volumeDown"},
    {"moveBackward:", nullptr, 0, nullptr},
    {"moveForward:", nullptr, 0, nullptr},
};

// Saturates before narrowing, so a point beyond the range sticks to the edge instead of wrapping:
// -5 becomes 0, and 70000 becomes 65535 where a bare cast would give 4464.
uint16_t HVViewerInputUnsigned16(int64_t value)
{
    return uint16_t(std::clamp<int64_t>(value, 0, 0xFFFF));
}

} // namespace

// --- Set-up.

void HVViewerRendererViewOpenGL::bindInput()
{
    // The field has no size and no decoration because it exists just to receive typing; this view,
    // as its delegate, turns the edits into input for the session.
    textField_ = YMake<HVTextField>(YRect{0, 0, 0, 0});
    textField_->setBezeled(false);
    textField_->setDrawsBackground(false);
    // The field always holds at least one space. An empty field would have nothing to delete, so a
    // backspace would cause no text change and would go unnoticed.
    textField_->setStringValue(YStr(" ").get());
    textField_->setDelegate(this);
    // Must equal the field's content, since controlTextDidChange compares the two; a mismatch here
    // would be sent as typing or deletions at the first change.
    previousText_ = YStr(" ");
    addSubview(textField_.get());
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVViewerRendererViewOpenGL::menuDidBeginTracking).get(),
        HVMenu::didBeginTrackingNotificationName().get(), nullptr);
}

// Takes this view back out of each place that calls it: the notification center, the renderer's
// two callbacks and the text field. The renderer and the field may both be absent.
void HVViewerRendererViewOpenGL::unbindInput()
{
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    if (renderer_) {
        renderer_->cursorMovedCallback.removeTarget(this);
        renderer_->mouseButtonCallback.removeTarget(this);
    }
    if (textField_) textField_->setDelegate(nullptr);
}

bool HVViewerRendererViewOpenGL::becomeFirstResponder()
{
    // Hands keyboard focus on to the hidden field, because typing is read from its edits and
    // commands and not from key-down events on this view.
    if (window() && textField_) window()->makeFirstResponder(textField_.get());
    return true;
}

// --- Positions.

YPoint HVViewerRendererViewOpenGL::viewPoint(const HVEvent& event) const
{
    return convertPointFromWindow(event.locationInWindow);
}

bool HVViewerRendererViewOpenGL::isInside(YPoint point) const
{
    const YRect b = bounds();
    // The left and top limits are half open: in a view 800 wide at origin 0, x = 0 is inside and x
    // = 800 is outside.
    return point.x >= b.x && point.y >= b.y && point.x < b.x + b.width && point.y < b.y + b.height;
}

// Pointer events take this one way into the scene and count as user activity. The scene answers
// through rendererCursorMoved and rendererMouseButtonLocation, and those talk to the session.
void HVViewerRendererViewOpenGL::sceneEvent(YGLEvent* event)
{
    if (!renderer_) return;
    renderer_->noteUserActivity();
    renderer_->processEvent(event);
}

// --- Moves and drags.

void HVViewerRendererViewOpenGL::mouseMoveCommon(YPoint)
{
    // Covers a pointer that is already over the view without a fresh enter event, for example
    // after a menu made pointerGone run, or after an entry while the window was not key.
    if (!pointer_.isIn()) doMouseEntered(nullptr);
}

void HVViewerRendererViewOpenGL::mouseMoved(const HVEvent& event)
{
    if (isDropActive() || !isDrawingEnabled()) return;
    const YPoint p = viewPoint(event);
    if (!isInside(p)) return;
    // Recorded before mouseMoveCommon, because doMouseEntered(nullptr) and requestFocus read the
    // last view point; in the other order they would use the place before this move.
    pointer_.setLastViewPoint(p);
    mouseMoveCommon(p);
    sceneEvent(YGLMouseEvent::createMove(p.x, p.y).get());
}

// A drag goes to the scene as a plain move. The held button is added later, when
// rendererCursorMoved sends the position with the current button mask.
void HVViewerRendererViewOpenGL::rightMouseDragged(const HVEvent& event)
{
    if (!isDrawingEnabled()) return;
    const YPoint p = viewPoint(event);
    if (!isInside(p)) return;
    pointer_.setLastViewPoint(p);
    mouseMoveCommon(p);
    sceneEvent(YGLMouseEvent::createMove(p.x, p.y).get());
}

// --- Buttons.

void HVViewerRendererViewOpenGL::mouseButtonCommon(YPoint point)
{
    const YIntPoint p = renderer_ ? renderer_->viewPointToFramebuffer(point.x, point.y) : YIntPoint{0, 0};
    if (!pointer_.isIn()) doMouseEntered(nullptr);
    // Asks the delegate directly instead of calling requestFocus, which demands that the pointer
    // is in. With a window that is not key, doMouseEntered leaves that unset, and the click must
    // still be able to ask for focus.
    if (!pointer_.isFocused() && pointer_.isAutofocus() && delegate_) delegate_->requestFocus(p.x, p.y);
    if (isObserveMode()) showObservingNotifier();
}

void HVViewerRendererViewOpenGL::buttonDown(const HVEvent& event, int32_t kind)
{
    if (!isDrawingEnabled()) return;
    const YPoint p = viewPoint(event);
    // A press outside the view is dropped whole, unlike a release, so no press starts from a point
    // the view does not cover.
    if (!isInside(p)) return;
    pointer_.setLastViewPoint(p);
    mouseButtonCommon(p);
    sceneEvent(YMake<YGLMouseEvent>(p, kind, 0.0f).get());
}

void HVViewerRendererViewOpenGL::buttonUp(const HVEvent& event, int32_t kind)
{
    if (!isDrawingEnabled()) return;
    const YPoint p = viewPoint(event);
    // Focus and the observing notice belong to clicks on the view, so a release outside skips them
    // and only its event goes on.
    if (isInside(p)) mouseButtonCommon(p);
    // A release outside the view still ends the press.
    sceneEvent(YMake<YGLMouseEvent>(p, kind, 0.0f).get());
}

void HVViewerRendererViewOpenGL::mouseDown(const HVEvent& event) { buttonDown(event, YGLMouseEvent::kLeftDown); }
void HVViewerRendererViewOpenGL::rightMouseDown(const HVEvent& event) { buttonDown(event, YGLMouseEvent::kRightDown); }
void HVViewerRendererViewOpenGL::otherMouseDown(const HVEvent& event) { buttonDown(event, YGLMouseEvent::kOtherDown); }
void HVViewerRendererViewOpenGL::mouseUp(const HVEvent& event) { buttonUp(event, YGLMouseEvent::kLeftUp); }
void HVViewerRendererViewOpenGL::rightMouseUp(const HVEvent& event) { buttonUp(event, YGLMouseEvent::kRightUp); }
void HVViewerRendererViewOpenGL::otherMouseUp(const HVEvent& event) { buttonUp(event, YGLMouseEvent::kOtherUp); }

// --- The scene's callbacks.

void HVViewerRendererViewOpenGL::rendererCursorMoved(YIntPoint point)
{
    // The mask travels with every position, so a drag is simply a move whose mask is not zero.
    // Moves are not forced.
    if (delegate_) delegate_->sendPointerEvent(pointer_.buttons(), point.x, point.y, false);
    hideRendererCursor();
    requestFocus(point);
}

void HVViewerRendererViewOpenGL::rendererMouseButtonLocation(YIntPoint point, int32_t button, bool pressed, bool)
{
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "CALLBACK: %d button %s (%d, %d).", button,
         pressed ? "pressed" : "released", int(point.x), int(point.y));
    hideRendererCursor();
    requestFocus(point);
    // Stays false except for a press of button 1 while the session lacks focus; releases and other
    // buttons are not forced.
    bool force = false;
    if (button == 1 && pressed) {
        // A click into an unfocused session always reaches it.
        force = !pointer_.isFocused();
    } else if (button == 1) {
        hideRendererCursor();
        requestFocus(point);
    }
    // The mask is updated before it is read below, so the event carries the state after this press
    // or release. When setButton returns false, nothing is sent.
    if (!pointer_.setButton(button, pressed)) return;
    if (delegate_) delegate_->sendPointerEvent(pointer_.buttons(), point.x, point.y, force);
}

// --- Entering, leaving and focus.

void HVViewerRendererViewOpenGL::mouseEntered(const HVEvent& event)
{
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "mouseEntered.");
    doMouseEntered(&event);
}

void HVViewerRendererViewOpenGL::mouseExited(const HVEvent& event)
{
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "mouseExited.");
    doMouseExited(&event);
}

// A null event means that the entry was inferred from a move or a click. Only a key window counts
// the pointer as in; otherwise it stays out and the next move tries again through mouseMoveCommon.
void HVViewerRendererViewOpenGL::doMouseEntered(const HVEvent* event)
{
    if (isDropActive()) return;
    const bool key = window() && HVApplication::shared()->keyWindow() == window();
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "mouseEntered, isKeyWindow: %d.", int(key));
    if (key) {
        // Has to come before requestFocus below, which returns at once unless the pointer is in.
        pointer_.entered();
        // Without an event the pointer's last place stands for it, so that the remote pointer
        // does not jump to the corner of the view.
        const YPoint p = event ? viewPoint(*event) : pointer_.lastViewPoint();
        sceneEvent(YGLMouseOverWindowEvent::createEntered(p.x, p.y).get());
        // The point {0, 0} stands for "no point", which makes requestFocus work out the place from
        // the last view point.
        requestFocus({0, 0});
    }
    updateSystemCursor();
}

void HVViewerRendererViewOpenGL::doMouseExited(const HVEvent* event)
{
    if (event) {
        // Read before pointerGone changes the pointer state. Leaving with the left button held is
        // what starts a drag out of the view, and it needs a real exit event: the null passed
        // after a resize never starts one.
        const bool leftPressed = pointer_.buttons() & 1;
        YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "mouseExited, isLMBPressed %d", int(leftPressed));
        if (leftPressed && delegate_) delegate_->dragStarted();
    }
    pointerGone();
}

// The common end for a real exit, a resize, a menu and dropLock. Focus is given up only under
// autofocus; without it, the session keeps its focus when the pointer leaves.
void HVViewerRendererViewOpenGL::pointerGone()
{
    pointer_.gone();
    if (pointer_.isAutofocus() && delegate_) delegate_->relinquishFocus();
    updateSystemCursor();
    // There is no real position to report, so the scene gets a point outside the view.
    sceneEvent(YGLMouseOverWindowEvent::createExited(-1, -1).get());
}

void HVViewerRendererViewOpenGL::dropLock() { pointerGone(); }

void HVViewerRendererViewOpenGL::menuDidBeginTracking(YNotification*)
{
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "menuDidBeginTracking:");
    // An opening menu takes over the mouse, so the pointer is treated as having left. The next
    // move inside the view enters it again.
    dropLock();
}

void HVViewerRendererViewOpenGL::checkIfMouseOutsideAfterResize()
{
    // No mouse event comes with a resize, so the last known point is tested against the new
    // bounds. With x = 900 and a width shrinking from 1000 to 800, the pointer is now outside.
    if (isInside(pointer_.lastViewPoint())) return;
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug,
         "mouse is out of window after resize/dragPan, sending mouseExited.");
    doMouseExited(nullptr);
}

void HVViewerRendererViewOpenGL::requestFocus(YIntPoint point)
{
    // Applies to autofocus only, and lets repeated moves call this cheaply: once the session is
    // focused, no further request goes out.
    if (!pointer_.isAutofocus() || !pointer_.isIn() || pointer_.isFocused()) return;
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "requesting (auto)focus.");
    // Without a point the pointer's last place in the view stands for it.
    const YPoint last = pointer_.lastViewPoint();
    if (point.x == 0 && point.y == 0 && renderer_) point = renderer_->viewPointToFramebuffer(last.x, last.y);
    if (delegate_) delegate_->requestFocus(point.x, point.y);
}

// Leaves out the tests of requestFocus on purpose of its caller: setAutofocusEnabled runs it just
// after autofocus went off, when requestFocus would return without asking.
void HVViewerRendererViewOpenGL::refocus()
{
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "refocusing on disabled autofocus.");
    const YPoint last = pointer_.lastViewPoint();
    const YIntPoint p = renderer_ ? renderer_->viewPointToFramebuffer(last.x, last.y) : YIntPoint{0, 0};
    if (delegate_) delegate_->requestFocus(p.x, p.y);
}

void HVViewerRendererViewOpenGL::setFocused(bool focused)
{
    if (!pointer_.changeFocus(focused)) return;
    updateSystemCursor();
}

void HVViewerRendererViewOpenGL::setAutofocusEnabled(bool enabled)
{
    if (!pointer_.changeAutofocus(enabled)) return;
    // With autofocus off, entering the view no longer asks for focus, so a key window asks once
    // now. A window that is not key asks for nothing.
    if (!enabled && window() && HVApplication::shared()->keyWindow() == window()) refocus();
}

// --- Wheel and gestures.

void HVViewerRendererViewOpenGL::scrollWheel(const HVEvent& event)
{
    // The scene hands the buttons back through the main run loop: the wheel takes the same way,
    // so that a wheel step after a click reaches the session after the click.
    YPerformOnMainThread(YMakeSelector(this, &HVViewerRendererViewOpenGL::sendScrollWheel, event).get(), false);
}

// Runs in a later turn of the main loop than scrollWheel, so drawing, renderer and bounds are
// tested here, against the state at that time.
void HVViewerRendererViewOpenGL::sendScrollWheel(HVEvent event)
{
    if (!isDrawingEnabled() || !renderer_) return;
    const YPoint v = viewPoint(event);
    if (!isInside(v)) return;
    const YIntPoint p = renderer_->viewPointToFramebuffer(v.x, v.y);
    // Trackpad scrolling carries a phase or a momentum phase and is offered as a gesture first. A
    // plain wheel has neither, and a gesture that the delegate turns down falls through to
    // sendScroll as well.
    if ((event.phase || event.momentumPhase) && delegate_) {
        HVScrollGestureFields fields;
        fields.delta[0] = int16_t(event.lineDeltaX), fields.delta[1] = int16_t(event.lineDeltaY);
        // Whole points lose their fraction here, while the fixed-point fields keep it: a delta of
        // 1.5 gives 1 here and 98304 there.
        fields.pointDelta[0] = int32_t(event.scrollingDeltaX), fields.pointDelta[1] = int32_t(event.scrollingDeltaY);
        // Fixed point 16.16, as the event system gives them.
        fields.fixedDelta[0] = int32_t(event.scrollingDeltaX * 65536.0);
        fields.fixedDelta[1] = int32_t(event.scrollingDeltaY * 65536.0);
        fields.phase = event.phase;
        fields.momentumPhase = event.momentumPhase;
        fields.flags = event.hasPreciseScrollingDeltas ? 2 : 0;
        fields.x = HVViewerInputUnsigned16(p.x), fields.y = HVViewerInputUnsigned16(p.y);
        if (delegate_->sendScrollGesture(fields)) return;
    }
    // Precise deltas are already in points and go out unchanged; wheel lines are scaled by ten, so
    // 3 lines become 30.
    float dx = float(event.hasPreciseScrollingDeltas ? event.scrollingDeltaX : event.lineDeltaX * 10.0);
    float dy = float(event.hasPreciseScrollingDeltas ? event.scrollingDeltaY : event.lineDeltaY * 10.0);
    // An event without movement, such as the start of a gesture the delegate turned down, sends no
    // scroll.
    if ((dx != 0 || dy != 0) && delegate_) delegate_->sendScroll(float(p.x), float(p.y), dx, dy);
}

bool HVViewerRendererViewOpenGL::gesturePoint(const HVEvent& event, uint16_t* x, uint16_t* y) const
{
    // A true result also promises that delegate_ is set, which is why the gesture handlers use it
    // without a test of their own. On false, x and y are left as they were.
    if (!isDrawingEnabled() || !renderer_ || !delegate_) return false;
    const YPoint v = viewPoint(event);
    if (!isInside(v)) return false;
    const YIntPoint p = renderer_->viewPointToFramebuffer(v.x, v.y);
    *x = HVViewerInputUnsigned16(p.x);
    *y = HVViewerInputUnsigned16(p.y);
    return true;
}

// Magnify and rotate alike: the phase's begin and end, else the amount.
bool HVViewerRendererViewOpenGL::gesturePhase(const HVEvent& event, uint16_t x, uint16_t y)
{
    // Needs a delegate, which gesturePoint has checked. Returning true tells the caller that the
    // event was a begin or an end, so an amount carried by such an event is not sent.
    if (event.phase == kHVEventPhaseBegan) delegate_->beginGesture(event.subtype, x, y);
    else if (event.phase == kHVEventPhaseEnded || event.phase == kHVEventPhaseCancelled) delegate_->endGesture(event.subtype, x, y);
    else return false;
    return true;
}

void HVViewerRendererViewOpenGL::magnifyWithEvent(const HVEvent& event)
{
    uint16_t x = 0, y = 0;
    // Magnification has its own switch, tested first: when it is not meant for the server, this
    // handler does nothing. Rotation has no such switch.
    if (!isMagnifyGoingToServer() || !gesturePoint(event, &x, &y)) return;
    if (!gesturePhase(event, x, y)) delegate_->sendMagnification(x, y, float(event.magnification));
}

void HVViewerRendererViewOpenGL::rotateWithEvent(const HVEvent& event)
{
    uint16_t x = 0, y = 0;
    if (!gesturePoint(event, &x, &y)) return;
    if (!gesturePhase(event, x, y)) delegate_->sendRotation(x, y, float(event.rotation));
}

void HVViewerRendererViewOpenGL::swipeWithEvent(const HVEvent& event)
{
    HVSwipeFields fields;
    if (!gesturePoint(event, &fields.x, &fields.y)) return;
    // These assignments fix which event value travels in which slot, so reordering them changes
    // what the receiver reads. The fourth integer has no source and is sent as zero.
    fields.i1 = uint32_t(event.subtype), fields.i2 = event.phase, fields.i3 = event.momentumPhase, fields.i4 = 0;
    fields.f1 = float(event.swipeDeltaX), fields.f2 = float(event.swipeDeltaY);
    fields.f3 = float(event.scrollingDeltaX), fields.f4 = float(event.scrollingDeltaY);
    fields.f5 = float(event.magnification), fields.f6 = float(event.rotation);
    delegate_->sendSwipe(fields);
}

void HVViewerRendererViewOpenGL::smartMagnifyWithEvent(const HVEvent& event)
{
    uint16_t x = 0, y = 0;
    // A single message without begin or end, so the phase is not looked at; the lookup gesture
    // works the same way.
    if (gesturePoint(event, &x, &y)) delegate_->sendSmartMagnify(x, y);
}

void HVViewerRendererViewOpenGL::quickLookWithEvent(const HVEvent& event)
{
    uint16_t x = 0, y = 0;
    if (gesturePoint(event, &x, &y)) delegate_->sendLookup(x, y);
}

// --- Keyboard.

void HVViewerRendererViewOpenGL::keyUp(const HVEvent& event)
{
    const bool released = std::find(std::begin(kHVViewerInputReleasedKeys), std::end(kHVViewerInputReleasedKeys),
                                    event.keyCode) != std::end(kHVViewerInputReleasedKeys);
    uint16_t keysym = 0;
    // Other keys are ignored because their release is not owed: text goes out as a string, and
    // space and backspace are released by sendKeyPress. A negative result from the keymap means
    // there is no keysym to send.
    if (!released || HVKeymap::keysymForMacKeyCode(uint16_t(event.keyCode), &keysym) < 0) return;
    YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "keyUp for direct key.");
    if (delegate_) delegate_->sendXKeysym(keysym, nullptr, false, false);
}

// Pass release as true when no key-up will follow through keyUp, as for edits found in the text.
// Commands pass false, so a held key can repeat its press and is released once, when it really
// goes up.
void HVViewerRendererViewOpenGL::sendKeyPress(uint16_t keysym, bool release)
{
    if (!delegate_) return;
    delegate_->sendXKeysym(keysym, nullptr, false, true);
    if (release) delegate_->sendXKeysym(keysym, nullptr, false, false);
}

void HVViewerRendererViewOpenGL::controlTextDidChange(HVTextField* field)
{
    // A missing field or string counts as empty text, so the comparison below needs no null tests.
    YSmartPtr<YString> now = field && field->stringValue() ? YSmartPtr<YString>(field->stringValue()) : YStr("");
    YSmartPtr<YString> old = previousText_ ? previousText_ : YStr("");
    uint64_t common = 0;
    // Finds the shared start of both texts: what follows it in the old text was deleted, what
    // follows it in the new one was added. From " ab" to " ac" the shared length is 2, giving one
    // backspace and then "c".
    while (common < old->length() && common < now->length() && old->characterAtIndex(common) == now->characterAtIndex(common))
        ++common;
    const bool playing = delegate_ && delegate_->isPlayback();
    for (uint64_t i = common; i < old->length(); ++i) {
        YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "deleting.");
        if (!delegate_) continue;
        // During playback each deleted character restarts the recording instead of sending a key.
        if (playing && viewer_) viewer_->performAction("restart");
        else if (!playing) sendKeyPress(kHVViewerInputBackSpace, true);
    }
    YSmartPtr<YString> added = now->substringFromIndex(common);
    if (added && added->length() > 0 && delegate_) {
        // Only a change that adds exactly one space is treated as the space key, which playback
        // uses to pause or resume. Longer text containing spaces goes out whole as a string.
        if (added->length() == 1 && added->characterAtIndex(0) == ' ') {
            YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "processing a typed character.");
            if (playing && viewer_) viewer_->performAction("playPauseToggle");
            else if (!playing) sendKeyPress(kHVViewerInputSpace, true);
        } else {
            delegate_->sendUnicodeString(added);
        }
    }
    // Deleting the last space has already sent its backspace above; putting the space back lets
    // the next backspace be noticed too.
    if (now->length() == 0) {
        now = YStr(" ");
        if (field) field->setStringValue(now);
    }
    // Stores the refilled text, not the empty one, so that the restored space is not taken for a
    // typed one at the next change.
    previousText_ = now;
    if (HVViewerWindowController* controller = windowController()) controller->setLastString(now);
    showCombiningStringNotifier(nullptr);
}

// Returning true claims the command, so the field does not act on it. False leaves it to the
// field, and an edit that results, such as a deletion, arrives through controlTextDidChange.
bool HVViewerRendererViewOpenGL::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    for (const HVViewerInputCommand& command : kHVViewerInputCommands) {
        if (selector != command.selector) continue;
        if (command.log) YLog(kHVViewerRendererViewOpenGLInputTag, this, kYLogLevelDebug, "%s", command.log);
        // The command is claimed even when there is nothing to send or nobody to send it to, which
        // keeps the field from moving its own caret.
        if (!command.keysym || !delegate_) return true;
        // While a recording plays, a row with an action drives the player and sends no key:
        // moveUp: becomes volumeUp instead of 0xFF52.
        if (command.playback && delegate_->isPlayback()) {
            if (viewer_) viewer_->performAction(command.playback);
        } else {
            // Escape and Return go to the session also during playback, which drops them there.
            sendKeyPress(command.keysym, false);
        }
        return true;
    }
    return false;
}
