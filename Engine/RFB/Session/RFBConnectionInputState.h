#pragma once
// What the VNC session's input remembers between events: the keys held down (for the Shift
// state of typed text), the buttons of the last pointer event (which the wheel's clicks carry),
// the wheel movement not yet sent as a click, Caps Lock as last sent, and the time of the last
// encrypted event (Apple's events carry the time since the one before). The session's mutex
// guards it.

#include <cstdint>
#include <vector>

class RFBConnectionInputState {
public:
    // One wheel click is this much movement.
    static constexpr float kWheelClick = 10.0f;

    explicit RFBConnectionInputState(double now) : lastInputTime_(now) {}

    // A new connection: the wheel's remainder and the buttons belong to the old one; the time
    // of the last input event starts again. Held keys and Caps Lock are kept.
    void resetForConnect(double now);

    // A key event that went out.
    void noteKey(uint32_t keysym, bool down);
    bool isShiftHeld() const;
    // The keysym to send for a key of the US keyboard: its shifted character when its press
    // comes with Shift held; a release sends what the key's press sent, whether Shift is still
    // held or not.
    uint32_t keysymForKey(uint32_t keysym, bool down);

    void setButtons(uint8_t mask) { buttons_ = mask; }
    uint8_t buttons() const { return buttons_; }

    // Adds the movement and takes the whole clicks in it (positive up, negative down); the
    // rest stays for the next movement.
    int64_t takeWheelClicks(float deltaY);
    float wheelRemainder() const { return wheel_; }

    bool isCapsLockHeld() const { return capsLockHeld_; }
    void setCapsLockHeld(bool held) { capsLockHeld_ = held; }

    // Microseconds since the last call (or the start), at least 0 and at most UINT32_MAX.
    uint32_t takeTimeDelta(double now);

private:
    struct PressedKey {
        uint32_t key;
        uint32_t sent;
    };
    std::vector<uint32_t> keysDown_;
    std::vector<PressedKey> pressedKeys_;
    double lastInputTime_;
    float wheel_ = 0;
    uint8_t buttons_ = 0;
    bool capsLockHeld_ = false;
};
