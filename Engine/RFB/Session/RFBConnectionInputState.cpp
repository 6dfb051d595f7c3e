/*
 * Turns key, wheel and clock input into the values a session sends. noteKey keeps the list of held
 * keysyms, and keysymForKey asks isShiftHeld about it at each press, so a Shift press has to be
 * noted before the key it modifies. The wheel and time functions each carry a value from one call
 * to the next.
 */
#include "Engine/RFB/Session/RFBConnectionInputState.h"

#include "Engine/Keymaps/HVKeymap.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t kInputStateShiftLeft = 0xFFE1, kInputStateShiftRight = 0xFFE2;
} // namespace

void RFBConnectionInputState::resetForConnect(double now)
{
    wheel_ = 0;
    buttons_ = 0;
    lastInputTime_ = now;
}

void RFBConnectionInputState::noteKey(uint32_t keysym, bool down)
{
    auto held = std::find(keysDown_.begin(), keysDown_.end(), keysym);
    if (down && held == keysDown_.end()) keysDown_.push_back(keysym);
    if (!down && held != keysDown_.end()) keysDown_.erase(held);
}

bool RFBConnectionInputState::isShiftHeld() const
{
    return std::find(keysDown_.begin(), keysDown_.end(), kInputStateShiftLeft) != keysDown_.end() ||
           std::find(keysDown_.begin(), keysDown_.end(), kInputStateShiftRight) != keysDown_.end();
}

uint32_t RFBConnectionInputState::keysymForKey(uint32_t keysym, bool down)
{
    auto pressed = std::find_if(pressedKeys_.begin(), pressedKeys_.end(),
                                [&](const PressedKey& p) { return p.key == keysym; });
    if (!down) {
        // A press that went out unchanged makes no entry, so its release falls back to the keysym
        // itself.
        if (pressed == pressedKeys_.end()) return keysym;
        const uint32_t sent = pressed->sent;
        pressedKeys_.erase(pressed);
        return sent;
    }
    uint16_t shifted = 0;
    const uint32_t sent = keysym <= 127 && isShiftHeld() && HVKeymap::shiftedCharacter(uint16_t(keysym), &shifted) == 0
                              ? shifted
                              : keysym;
    // A repeat while held makes what the modifiers make now; the release goes with the last one.
    if (pressed != pressedKeys_.end()) pressed->sent = sent;
    else if (sent != keysym) pressedKeys_.push_back({keysym, sent});
    return sent;
}

int64_t RFBConnectionInputState::takeWheelClicks(float deltaY)
{
    wheel_ += deltaY;
    // Truncation rounds toward zero in both directions: 12 gives one click and leaves 2, while -5
    // gives none and stays whole.
    const int64_t clicks = static_cast<int64_t>(std::trunc(wheel_ / kWheelClick));
    if (clicks != 0) wheel_ -= kWheelClick * static_cast<float>(clicks);
    return clicks;
}

uint32_t RFBConnectionInputState::takeTimeDelta(double now)
{
    const double delta = std::max(0.0, (now - lastInputTime_) * 1e6);
    lastInputTime_ = now;
    // The cap is applied in 64 bits, before the cast could wrap a long pause into a short one.
    return static_cast<uint32_t>(std::min(std::llround(delta), static_cast<long long>(UINT32_MAX)));
}
