#pragma once
// The one fixed table from a physical key to AppKit's key: the evdev scan code (the X key code
// minus 8) and the X keysym give the Mac virtual key code of the key at that position on an
// ANSI keyboard, and for a modifier key its flag. Letters go by position, so a French A (Q on
// the US layout) is key code 12. A key without a scan code (made up by a test tool or an input
// method) is found by its keysym; a scan code the table lacks gives no Mac code.

#include <cstdint>
#include <cstddef>
#include <optional>

struct HVKeyTableRow {
    uint16_t scanCode;
    uint32_t keysym;
    uint16_t macKeyCode;
    // The modifier flag the key holds down (0 for other keys); Caps Lock toggles it.
    uint32_t modifierFlag;
};

class HVKeyTable {
public:
    static std::optional<HVKeyTableRow> rowForKey(uint16_t scanCode, uint32_t keysym);
    static std::optional<uint16_t> macKeyCode(uint16_t scanCode, uint32_t keysym);
    // Every row, for tests that drive each one.
    static const HVKeyTableRow* rows(size_t* count);
};

// Follows the modifier keys of one keyboard (left and right apart) and turns presses and
// releases into AppKit events: key down 10 and up 11, a modifier key's change as 12 with the
// flags after it.
class HVKeyEventTranslator {
public:
    // The type, Mac key code and flags of the event; the key code is -1 for an unknown key.
    struct Result {
        int32_t type;
        int32_t keyCode;
        uint32_t modifierFlags;
    };
    Result translate(bool pressed, uint16_t scanCode, uint32_t keysym);
    uint32_t modifierFlags() const;
    // When the keyboard focus is lost: nothing is held any more (Caps Lock keeps its state).
    void reset() { held_ = 0; }

private:
    // One bit per modifier key code 0x36 to 0x3E.
    uint32_t held_ = 0;
    bool capsLock_ = false;
};
