#include "Client/Desktop/Sources/Shell/HVServerConnectionInputState.h"

#include <algorithm>

bool HVServerConnectionInputState::changeFocus(bool focused)
{
    if (focused == isFocused_) return false;
    isFocused_ = focused;
    return true;
}

bool HVServerConnectionInputState::isRepeat(uint8_t buttons, int64_t x, int64_t y) const
{
    return buttons == lastButtons_ && x == lastPointer_.x && y == lastPointer_.y;
}

void HVServerConnectionInputState::pointerSent(uint8_t buttons, int64_t x, int64_t y)
{
    lastButtons_ = buttons;
    lastPointer_ = {x, y};
}

bool HVServerConnectionInputState::keyPassed(uint16_t keysym, bool down)
{
    auto held = std::find(keysDown_.begin(), keysDown_.end(), keysym);
    if (!down && held == keysDown_.end()) return false;
    if (!down) keysDown_.erase(held);
    else if (held == keysDown_.end()) keysDown_.push_back(keysym);
    return true;
}
