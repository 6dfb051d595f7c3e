#pragma once
// What a server connection remembers of the input it passed on: whether its viewer has the
// keyboard focus, whether a drag is under way, the last pointer event sent (so that a repeated one
// is not sent again) and the keys whose press went to the session and whose release has not.

#include "RizuDuvadudova/YIntPoint.h"

#include <cstdint>
#include <vector>

class HVServerConnectionInputState {
public:
    bool isFocused() const { return isFocused_; }
    // False when the focus was already so.
    bool changeFocus(bool focused);
    bool isDragging() const { return isDragging_; }
    void setDragging(bool dragging) { isDragging_ = dragging; }

    YIntPoint lastPointer() const { return lastPointer_; }
    // True for the buttons and position of the last pointer event sent.
    bool isRepeat(uint8_t buttons, int64_t x, int64_t y) const;
    void pointerSent(uint8_t buttons, int64_t x, int64_t y);
    void pointerMoved(int64_t x, int64_t y) { lastPointer_ = {x, y}; }
    // The buttons are up as the session was last told.
    void releaseButtons() { lastButtons_ = 0; }

    // Notes a key going to the session: false for a release whose press did not (it went to a
    // menu it closed, to another window), which the remote computer must not see.
    bool keyPassed(uint16_t keysym, bool down);

private:
    bool isFocused_ = false;
    bool isDragging_ = false;
    uint8_t lastButtons_ = 0;
    YIntPoint lastPointer_{0, 0};
    // The keysyms whose press the session got and whose release it has not: only these are
    // released, so a key pressed elsewhere (Escape closing a menu) sends nothing as it comes up.
    std::vector<uint16_t> keysDown_;
};
