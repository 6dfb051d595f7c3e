#pragma once
// An input event as the windows of the program see it, in AppKit's terms: its type number, the
// Mac virtual key code and modifier flags, the location in window points (bottom-left origin).

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

enum HVEventType : int32_t {
    kHVEventLeftMouseDown = 1,
    kHVEventLeftMouseUp = 2,
    kHVEventRightMouseDown = 3,
    kHVEventRightMouseUp = 4,
    kHVEventMouseMoved = 5,
    kHVEventLeftMouseDragged = 6,
    kHVEventRightMouseDragged = 7,
    kHVEventKeyDown = 10,
    kHVEventKeyUp = 11,
    kHVEventFlagsChanged = 12,
    kHVEventScrollWheel = 22,
    kHVEventOtherMouseDown = 25,
    kHVEventOtherMouseUp = 26,
    kHVEventOtherMouseDragged = 27,
};

// The device-independent modifier flags.
enum : uint32_t {
    kHVEventModifierCapsLock = 0x10000,
    kHVEventModifierShift = 0x20000,
    kHVEventModifierControl = 0x40000,
    kHVEventModifierOption = 0x80000,
    kHVEventModifierCommand = 0x100000,
    kHVEventModifierNumericPad = 0x200000,
};

struct HVEvent {
    int32_t type = 0;
    // Keys: the Mac virtual key code, or -1 when the table has none for the key.
    int32_t keyCode = -1;
    uint32_t modifierFlags = 0;
    bool isARepeat = false;
    YSmartPtr<YString> characters;
    // Mouse: 0 left, 1 right, 2 middle, 3 and up the others.
    int32_t buttonNumber = 0;
    int32_t clickCount = 0;
    YPoint locationInWindow;
    // Scroll wheel: points the content moves down (positive when the wheel turns away from the user).
    double scrollingDeltaY = 0;
};
