#pragma once
// What the renderer view remembers of the pointer: the buttons held as the session was last told
// (1 left, 2 other, 4 right), whether the pointer is in the view, the keyboard focus and autofocus,
// and the pointer's last place in the view, which stands in for it in focus requests and entries
// without an event.

#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class HVViewerRendererViewOpenGLPointer {
public:
    uint8_t buttons() const { return buttons_; }
    // The scene's button (1 left, 4 other, 2 right) pressed or released in the mask; false for
    // any other button, which leaves the mask as it was.
    bool setButton(int32_t button, bool pressed);
    bool isIn() const { return in_; }
    void entered() { in_ = true; }
    // The pointer left (or counts as gone): out, with no button held.
    void gone();
    bool isFocused() const { return focused_; }
    // False when the focus was already so.
    bool changeFocus(bool focused);
    bool isAutofocus() const { return autofocus_; }
    // False when autofocus was already so.
    bool changeAutofocus(bool enabled);
    YPoint lastViewPoint() const { return lastViewPoint_; }
    void setLastViewPoint(YPoint point) { lastViewPoint_ = point; }

private:
    uint8_t buttons_ = 0;
    bool in_ = false;
    bool focused_ = false;
    bool autofocus_ = false;
    YPoint lastViewPoint_{0, 0};
};
