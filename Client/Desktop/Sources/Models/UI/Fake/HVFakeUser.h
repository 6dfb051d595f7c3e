#pragma once
// What a user does, played on the fake: typing and pasting into a field (through the field's
// formatter, as the toolkit's editing would), editing commands by key, button clicks, the close
// box and resizing.

#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YSize.h"

#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

class HVButton;
class HVTextField;
class HVView;
class HVUIWindow;

class HVFakeUser {
public:
    // Appends the text at the end of the field's text (a paste is the same edit); false when the
    // formatter refused it (the field keeps its text).
    static bool type(HVTextField* field, const std::string& text);
    // Replaces the whole text.
    static bool replaceText(HVTextField* field, const std::string& text);
    // The key's command, as the field would get it; true when someone took it. What nobody takes,
    // the standard editing does where the fake models it: deleteBackward: at the end of the text,
    // and Tab and Shift+Tab move the keyboard along the window's key view loop.
    static bool command(HVTextField* field, std::string_view selector);
    // A click on an enabled, visible button; false when the button could not be clicked.
    static bool click(HVButton* button);
    static void clickCloseBox(HVUIWindow* window);
    // A resize dragged to that size: the delegate's answer is the size the window takes.
    static YSize resize(HVUIWindow* window, YSize proposed);
    // A key pressed in the view, auto-repeated, released: key-down, repeated key-downs, key-up.
    static void pressKey(HVView* view, int32_t macKeyCode, uint32_t modifierFlags, int autoRepeats);
    // A click at a point of the view: mouse down and up on the deepest visible view there.
    static void click(HVView* view, YPoint point, uint32_t modifierFlags, int clickCount);
    static void scroll(HVView* view, double deltaY);

    // The left mouse button at a point of the window: the press goes to the view the roles'
    // hit testing finds, the drags and the release to the same view, and every position moves
    // the pointer (cursor rectangles). After each event the window's pending layout runs, as the
    // toolkit would run it before the next event.
    static void mouseMoved(HVUIWindow* window, YPoint point);
    static void mouseDown(HVUIWindow* window, YPoint point);
    static void mouseDragged(HVUIWindow* window, YPoint point);
    static void mouseUp(HVUIWindow* window, YPoint point);

    // A drag from another application moved along the points of the window and dropped at the
    // last: the drag pasteboard takes the flavours as the toolkit's drop does (the limit, refused
    // payloads), and the deepest view under each point registered for one of the types that
    // remain hears it enter, move, exit and, at the end, the drop. The operation carried out;
    // none when nobody took the drop.
    static uint64_t dropFromOutside(HVUIWindow* window, const std::vector<YPoint>& path,
                                    const std::vector<HVDragPasteboard::Flavor>& flavors,
                                    uint64_t operationMask = UINT64_MAX);
    // Ends the drag a view of the application started (the fake's pending drag) the same way,
    // with that view as the source; the source hears the end. None when no drag was pending.
    static uint64_t finishDrag(HVUIWindow* window, const std::vector<YPoint>& path);
};
