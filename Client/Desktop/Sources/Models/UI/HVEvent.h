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
    kHVEventRotate = 18,
    kHVEventBeginGesture = 19,
    kHVEventEndGesture = 20,
    kHVEventScrollWheel = 22,
    kHVEventOtherMouseDown = 25,
    kHVEventOtherMouseUp = 26,
    kHVEventOtherMouseDragged = 27,
    kHVEventMagnify = 30,
    kHVEventSwipe = 31,
    kHVEventSmartMagnify = 32,
    kHVEventQuickLook = 33,
};

// The phases of a continuous scroll or a gesture.
enum : uint32_t {
    kHVEventPhaseNone = 0,
    kHVEventPhaseBegan = 1,
    kHVEventPhaseStationary = 2,
    kHVEventPhaseChanged = 4,
    kHVEventPhaseEnded = 8,
    kHVEventPhaseCancelled = 16,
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

// The modifier whose click adds a row or an item to a selection, or takes it out: Ctrl, as on
// Linux desktops (Shift extends). Super, the Mac's Command, belongs to the window manager there.
constexpr uint32_t kHVEventModifierSelectionToggle = kHVEventModifierControl;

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
    double scrollingDeltaX = 0;
    // False for a wheel that turns in steps; its deltas are then also given in lines.
    bool hasPreciseScrollingDeltas = false;
    double lineDeltaX = 0;
    double lineDeltaY = 0;
    // Continuous scrolls and gestures: the phases (kHVEventPhase...).
    uint32_t phase = 0;
    uint32_t momentumPhase = 0;
    // Gestures: the subtype, the magnification (0 is none) and the rotation in degrees.
    int16_t subtype = 0;
    double magnification = 0;
    double rotation = 0;
    double swipeDeltaX = 0;
    double swipeDeltaY = 0;
};
