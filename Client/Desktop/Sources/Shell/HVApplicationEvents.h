#pragma once
// The application's view of every input event before any window sees it (the layer's
// application object takes it as its event hook). It keeps its own record of the modifier keys,
// left and right apart, and tells the dispatcher of each change; follows Caps Lock; decides for
// each key whether it goes to the focused session at once as an X keysym (consumed) or on to the
// key window, where the viewer's hidden text field takes it; and keeps the keyboard lock, a
// keyboard grab on the key window while a session in the raw mode with all shortcuts has the
// focus. Main thread only; log tag "App". No line names a key or its keysym.

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <array>
#include <cstdint>
#include <vector>

class HVDispatcher;
class HVUIWindow;
class YString;

class HVApplicationEvents {
public:
    // The indices of the modifier record.
    enum ModifierIndex {
        kAltLeft = 0,
        kShiftLeft = 1,
        kCmdLeft = 2,
        kCtrlLeft = 3,
        kAltRight = 4,
        kShiftRight = 5,
        kCmdRight = 6,
        kCtrlRight = 7,
    };

    static HVApplicationEvents* shared();
    // Makes this object the layer's application event hook.
    void install();

    // The dispatcher whose focused session the keys go to; null: the shared one.
    void setDispatcher(HVDispatcher* dispatcher);

    // One event before the windows; true when it was consumed (no window sees it).
    bool sendEvent(const HVEvent& event, HVUIWindow* window);
    void processFlagsChangedEvent(uint16_t keyCode, uint32_t modifierFlags);
    void validateModifiersState(uint64_t modifierFlags);
    void modifierStateChanged(const YString* name, bool state);
    void checkCapsLockState();
    static bool isDirectKey(uint16_t keysym);
    void setKeyboardLockActive(bool active);

    bool isKeyboardLockActive() const { return keyboardLockActive_; }
    bool modifierState(int index) const { return modifiersState_[size_t(index)]; }
    // The keysyms pressed while Control was held whose release is still to come.
    const std::vector<uint16_t>& keysPressedWithCtrlPressed() const { return keysPressedWithCtrlPressed_; }
    // Forgets the record, the Caps Lock state and the lock (tests).
    void reset();

private:
    HVDispatcher* dispatcher() const;
    // True when the key was consumed.
    bool routeKey(const HVEvent& event);
    void updatePair(int left, int right, bool flag, bool eventIsLeft);
    // The button events of the multi-window mode's local windows: a press that began over one
    // stays with it until the left button comes up.
    void handleMWMouse(const HVEvent& event, HVUIWindow* window);

    YSmartPtr<HVDispatcher> dispatcher_;
    std::array<bool, 8> modifiersState_{};
    uint64_t oldFlags_ = 0;
    std::vector<uint16_t> keysPressedWithCtrlPressed_;
    int64_t trackingMWNumber_ = -1;
    bool keyboardLockActive_ = false;
    // The window the lock grabbed the keyboard for.
    YSmartPtr<HVUIWindow> lockedWindow_;
};
